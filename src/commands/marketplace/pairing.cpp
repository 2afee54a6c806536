#include "commands/marketplace/pairing.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "base/bounded_json.h"
#include "base/utf8.h"
#include "commands/marketplace/file_names.h"
#include "commands/marketplace/font_id.h"
#include "db/queries.h"
#include "index/face_extract.h"
#include "marketplace/catalog_cache.h"
#include "pairing/cooccurrence.h"
#include "pairing/suggest_pairs.h"
#include "security/guarded_fetch.h"
#include "security/service_hosts.h"

namespace zelk::commands::marketplace {
namespace {

constexpr std::uint64_t kMaxCatalogPairs = 10;
constexpr std::uint64_t kMaxLibraryPairs = 20;

std::size_t capped(std::optional<std::uint64_t> limit, std::uint64_t absent, std::uint64_t most) {
    return static_cast<std::size_t>(limit ? std::min(*limit, most) : absent);
}

Result<std::vector<db::FontRecord>> library_pool(db::Connection& conn) {
    db::FontFilter filter;
    filter.limit = pairing::kPairPoolSize;
    return db::query_fonts(conn, filter);
}

// The `file` of the first style of the first font, when it is text.
Result<std::string> fontshare_file_url(std::string_view id, const security::Transport& transport) {
    const std::string url = security::https_origin(security::Service::FontshareApi) + "/v1/fonts/" + std::string(id);
    ZELK_TRY(auto body, security::guarded_fetch(url, transport));
    auto parsed = base::parse_json_bounded<nlohmann::json>(
        base::lossy_utf8(std::string_view(reinterpret_cast<const char*>(body.data()), body.size())));
    if (!parsed.ok()) return AppError::message("fontshare parse failed: " + parsed.error().detail);
    const nlohmann::json& doc = parsed.value();
    const nlohmann::json* file = nullptr;
    if (doc.is_object() && doc.contains("fonts") && doc["fonts"].is_array() && !doc["fonts"].empty()) {
        const auto& font = doc["fonts"][0];
        if (font.is_object() && font.contains("styles") && font["styles"].is_array() && !font["styles"].empty()) {
            const auto& style = font["styles"][0];
            if (style.is_object() && style.contains("file")) file = &style["file"];
        }
    }
    if (!file || !file->is_string()) return AppError::message("fontshare: no file URL");
    return file->get<std::string>();
}

Result<std::string> regular_file_url(std::string_view source, std::string_view id, const security::Transport& transport) {
    if (source == "fontsource") {
        return security::https_origin(security::Service::FontsourceFiles) +
               fmt::format("/fontsource/fonts/{}@latest/latin-400-normal.ttf", id);
    }
    if (source == "fontshare") return fontshare_file_url(id, transport);
    return AppError::message(
        fmt::format("metric pairing needs a downloadable TTF; source '{}' is not supported", source));
}

}  // namespace

Json to_json(const CatalogPairSuggestion& suggestion) {
    Json out = Json::object();
    out["entry"] = ::zelk::marketplace::entry_json(suggestion.entry);
    out["score"] = base::json_f32(suggestion.score);
    return out;
}

Result<std::vector<CatalogPairSuggestion>> pair_suggestions(std::string_view family, std::optional<std::uint64_t> limit,
                                                            const security::Transport& transport) {
    const std::size_t count = capped(limit, 4, kMaxCatalogPairs);
    auto catalogue = ::zelk::marketplace::load_catalog_snapshot(false, transport);
    if (!catalogue.ok()) return AppError::message(catalogue.error().display());
    std::vector<CatalogPairSuggestion> rows;
    for (const auto& entry : **catalogue) {
        const float w = pairing::cooccur_weight(family, entry.family);
        if (w > 0.0f) rows.push_back({entry, w});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CatalogPairSuggestion& a, const CatalogPairSuggestion& b) { return a.score > b.score; });
    if (rows.size() > count) rows.resize(count);
    return rows;
}

Json to_json(const LibraryPairMatch& match) {
    Json out = Json::object();
    out["familyName"] = match.family_name;
    out["fontId"] = match.font_id;
    out["score"] = base::json_f32(match.score);
    return out;
}

Result<std::vector<LibraryPairMatch>> library_pairs(db::Db& db, std::string_view family,
                                                    std::optional<std::uint64_t> limit) {
    const std::size_t count = capped(limit, 8, kMaxLibraryPairs);
    // The catalog lock first, then the co-occurrence store's, for the whole walk.
    auto guard = db.conn();
    ZELK_TRY(auto fonts, library_pool(*guard));
    std::vector<LibraryPairMatch> rows;
    std::unordered_map<std::string, std::size_t> row_of_family;
    for (const auto& font : fonts) {
        const float w = pairing::cooccur_weight(family, font.family_name);
        if (!(w > 0.0f)) continue;
        auto [at, added] = row_of_family.try_emplace(font.family_name, rows.size());
        if (added) {
            rows.push_back({font.family_name, font.id, w});
        } else {
            rows[at->second].score = std::max(rows[at->second].score, w);
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LibraryPairMatch& a, const LibraryPairMatch& b) { return a.score > b.score; });
    if (rows.size() > count) rows.resize(count);
    return rows;
}

Result<std::vector<pairing::PairSuggestion>> metric_pair(db::Db& db, std::string_view source, std::string_view id,
                                                         std::string_view family, std::optional<float> contrast,
                                                         std::optional<std::uint64_t> limit,
                                                         const security::Transport& transport) {
    const float k = std::clamp(contrast.value_or(0.5f), 0.0f, 1.0f);
    const std::size_t count = capped(limit, 8, kMaxLibraryPairs);
    ZELK_CHECK(validate_font_id(id));
    ZELK_TRY(std::string url, regular_file_url(source, id, transport));
    ZELK_TRY(auto bytes, security::guarded_fetch(url, transport));
    // Untrusted bytes, measured by the scan's own parser and never written to disk.
    ZELK_TRY(auto faces, index::parse_font_bytes(bytes, file_safe_family(family) + ".ttf"));
    if (faces.empty()) return AppError::message("downloaded font parsed to zero faces");
    std::vector<db::FontRecord> pool;
    {
        auto guard = db.conn();
        ZELK_TRY(pool, library_pool(*guard));
    }
    return pairing::rank_pair_candidates(faces.front(), pool, k, count, pairing::PairContext::General);
}

}  // namespace zelk::commands::marketplace
