#include "marketplace/disk_cache_io.h"

#include <array>

#include "base/bounded_json.h"
#include "base/logging.h"
#include "base/json_writer.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace zelk::marketplace::disk_cache_io {

namespace {

constexpr std::array<std::string_view, 1> kKeys = {"entries"};
constexpr base::RecordShape kShape{.name = "struct DiskFile", .keys = kKeys, .optional_mask = 0, .min_elements = 1};

// Room for the file as written when no text needs escapes: the keys and punctuation of a full
// entry, its texts and its numbers at their widest.
std::size_t text_size_estimate(const std::vector<MarketplaceEntry>& entries) {
    std::size_t size = 128;
    for (const auto& e : entries) {
        size += 320 + e.source.size() + e.id.size() + e.family.size() + e.category.size() + e.license.size() +
                e.designer.size() + e.download_url.value_or("").size() + e.purchase_url.value_or("").size() +
                e.foundry.value_or("").size() + e.price.value_or("").size() + e.license_url.value_or("").size() +
                11 * e.weights.size();
        for (const auto& s : e.styles) size += s.size() + 3;
        for (const auto& s : e.subsets) size += s.size() + 3;
    }
    return size;
}

}  // namespace

Status read_cache_entries(base::JsonReader& r, std::vector<MarketplaceEntry>& out) {
    return r.read_list(out, [&](MarketplaceEntry& e) { return read_entry(r, e); });
}

Result<std::vector<MarketplaceEntry>> parse_disk_file(std::string_view text) {
    base::JsonReader r(text);
    std::vector<MarketplaceEntry> entries;
    ZELK_CHECK(r.read_record(kShape, [&](std::size_t) { return read_cache_entries(r, entries); }));
    ZELK_CHECK(r.finish());
    return entries;
}

std::string disk_file_text(const std::vector<MarketplaceEntry>& entries) {
    std::string out;
    base::reserve_json_text(out, text_size_estimate(entries));
    out += "{\"entries\":[";
    base::JsonWriter w(out);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) out += ',';
        write_entry(w, entries[i]);
    }
    out += "]}";
    return out;
}

std::optional<std::filesystem::path> catalog_cache_path() { return platform::marketplace_catalog_file(); }

std::optional<std::vector<MarketplaceEntry>> read_disk_cache(const std::filesystem::path& path,
                                                             std::filesystem::file_time_type now,
                                                             std::chrono::seconds max_age) {
    std::error_code ec;
    auto modified = std::filesystem::last_write_time(path, ec);
    if (ec || modified > now || now - modified > max_age) return std::nullopt;
    // Far above any real catalogue; a larger file is not one of ours.
    constexpr std::uintmax_t kMaxFileBytes = 512u << 20;
    auto text = base::read_utf8_file(path, kMaxFileBytes);
    if (!text.ok()) return std::nullopt;
    auto entries = parse_disk_file(*text);
    if (!entries.ok()) return std::nullopt;
    return std::move(entries).value();
}

void write_disk_cache(const std::filesystem::path& path, const std::vector<MarketplaceEntry>& entries) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return;
    const std::string text = disk_file_text(entries);
    if (auto error = platform::write_file_atomically(path, text)) base::log_debug(kLogTarget, "marketplace disk cache write failed: {}", error.message());
}

}  // namespace zelk::marketplace::disk_cache_io
