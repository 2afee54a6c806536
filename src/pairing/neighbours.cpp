#include "pairing/neighbours.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "db/user_data.h"
#include "pairing/font_pool.h"
#include "pairing/fontjoy.h"

namespace zelk::pairing {
namespace {

constexpr std::string_view kFontjoy = "fontjoy";
constexpr std::string_view kHeuristic = "heuristic";

SimilarFont similar(const db::FontRecord& font, float similarity, std::string_view source) {
    return {font.id, font.family_name, font.subfamily_name, font.category, similarity, source};
}

std::vector<SimilarFont> best_first(std::vector<SimilarFont> found, std::size_t limit) {
    std::stable_sort(found.begin(), found.end(),
                     [](const SimilarFont& a, const SimilarFont& b) { return a.similarity > b.similarity; });
    keep_best_of_each_family(found, limit);
    return found;
}

float squared_norm(const std::vector<float>& v) {
    float sum = 0.0f;
    for (float x : v) sum += x * x;
    return sum;
}

std::size_t clamp_limit(std::optional<std::uint64_t> limit, std::size_t absent) {
    if (!limit) return absent;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(*limit, 1, kMaxNeighbours));
}

// The seeds' vector centroid when every seed family has a vector: as long as the first one,
// shorter vectors adding only the positions they have.
std::optional<std::vector<float>> vector_centroid(const std::vector<const db::FontRecord*>& seeds) {
    std::vector<std::vector<float>> vectors;
    for (const auto* seed : seeds) {
        auto v = fontjoy::vector_for_family(seed->family_name);
        if (!v) return std::nullopt;
        vectors.push_back(std::move(*v));
    }
    std::vector<float> centroid(vectors.front().size(), 0.0f);
    for (const auto& v : vectors) {
        for (std::size_t i = 0; i < std::min(v.size(), centroid.size()); ++i) centroid[i] += v[i];
    }
    for (float& x : centroid) x /= float(vectors.size());
    return centroid;
}

FeatureVector feature_centroid(const std::vector<const db::FontRecord*>& seeds) {
    FeatureVector centroid{};
    for (const auto* seed : seeds) {
        const FeatureVector f = handcrafted_features(*seed);
        for (std::size_t i = 0; i < kFeatureCount; ++i) centroid[i] += f[i];
    }
    for (float& x : centroid) x /= float(seeds.size());
    return centroid;
}

}  // namespace

Json to_json(const SimilarFont& font) {
    Json out = Json::object();
    out["fontId"] = font.font_id;
    out["familyName"] = font.family_name;
    out["subfamilyName"] = font.subfamily_name;
    out["category"] = db::to_text(font.category);
    out["similarity"] = base::json_f32(font.similarity);
    out["source"] = font.source;
    return out;
}

std::vector<SimilarFont> fontjoy_neighbours(const std::vector<float>& query, const Anchors& anchors,
                                            const std::vector<db::FontRecord>& candidates, std::size_t limit) {
    const float query_norm = squared_norm(query);
    std::vector<SimilarFont> found;
    for (const auto& candidate : candidates) {
        if (!may_offer(anchors, candidate)) continue;
        auto v = fontjoy::vector_for_family(candidate.family_name);
        if (!v) continue;
        const float norm = squared_norm(*v);
        float similarity = 0.5f;
        if (query_norm != 0.0f && norm != 0.0f) {
            float dot = 0.0f;
            for (std::size_t i = 0; i < std::min(query.size(), v->size()); ++i) dot += query[i] * (*v)[i];
            similarity = (dot / (std::sqrt(query_norm) * std::sqrt(norm)) + 1.0f) / 2.0f;
        }
        found.push_back(similar(candidate, similarity, kFontjoy));
    }
    return best_first(std::move(found), limit);
}

std::vector<SimilarFont> heuristic_neighbours(const FeatureVector& query, const Anchors& anchors,
                                              const std::vector<db::FontRecord>& candidates, std::size_t limit) {
    std::vector<SimilarFont> found;
    for (const auto& candidate : candidates) {
        if (!may_offer(anchors, candidate)) continue;
        const float cosine = feature_cosine(query, handcrafted_features(candidate));
        found.push_back(similar(candidate, (cosine + 1.0f) / 2.0f, kHeuristic));
    }
    return best_first(std::move(found), limit);
}

Result<std::vector<SimilarFont>> find_similar_fonts(db::Db& db, std::string_view id,
                                                    std::optional<std::uint64_t> limit) {
    const std::size_t count = clamp_limit(limit, 12);
    db::FontRecord target;
    std::vector<db::FontRecord> pool;
    {
        auto guard = db.conn();
        ZELK_TRY(target, pairing_font_by_id(*guard, id));
        ZELK_TRY(pool, font_pool(*guard, kNeighbourPoolSize));
    }
    const Anchors anchors = anchors_of(target);
    if (auto vector = fontjoy::vector_for_family(target.family_name)) {
        return fontjoy_neighbours(*vector, anchors, pool, count);
    }
    return heuristic_neighbours(handcrafted_features(target), anchors, pool, count);
}

Result<std::vector<SimilarFont>> discover_weekly(db::Db& db, std::optional<std::uint64_t> limit,
                                                 std::optional<std::uint64_t> exclude_recent) {
    const std::size_t count = clamp_limit(limit, 20);
    const auto recent_count = static_cast<std::int64_t>(
        std::min<std::uint64_t>(exclude_recent.value_or(100), std::numeric_limits<std::int64_t>::max()));
    std::vector<std::string> favorites, recents;
    std::vector<db::FontRecord> pool;
    {
        auto guard = db.conn();
        if (auto read = db::favorite_ids(*guard); read.ok()) favorites = std::move(read).value();
        if (auto read = db::recently_viewed_ids(*guard, recent_count); read.ok()) recents = std::move(read).value();
        ZELK_TRY(pool, font_pool(*guard, kNeighbourPoolSize));
    }
    std::unordered_set<std::string> known(favorites.begin(), favorites.end());
    known.insert(recents.begin(), recents.end());
    const auto& seed_ids = favorites.empty() ? recents : favorites;

    std::unordered_map<std::string_view, const db::FontRecord*> by_id;
    for (const auto& font : pool) by_id.emplace(font.id, &font);
    std::vector<const db::FontRecord*> seeds;
    for (const auto& id : seed_ids) {
        if (auto found = by_id.find(id); found != by_id.end()) seeds.push_back(found->second);
    }
    if (seeds.empty()) return std::vector<SimilarFont>{};
    const auto centroid = vector_centroid(seeds);
    const FeatureVector features = centroid ? FeatureVector{} : feature_centroid(seeds);

    const Anchors anchors = anchors_of(seeds);

    std::vector<db::FontRecord> candidates;
    for (auto& font : pool) {
        if (!known.contains(font.id)) candidates.push_back(std::move(font));
    }
    if (centroid) return fontjoy_neighbours(*centroid, anchors, candidates, count);
    return heuristic_neighbours(features, anchors, candidates, count);
}

}  // namespace zelk::pairing
