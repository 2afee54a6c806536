#include "marketplace/google_fonts/catalog.h"

#include <charconv>
#include <set>

#include "base/logging.h"
#include "base/text_case.h"
#include "marketplace/google_fonts/metadata.h"

namespace zelk::marketplace::google_fonts {

namespace {

MarketplaceEntry google_entry(const std::string& family, std::string category, std::vector<std::uint32_t> weights,
                              std::vector<std::string> subsets) {
    bool variable = weights.size() >= 4;
    return {.source = "google",
            .id = google_font_id(family),
            .family = family,
            .category = std::move(category),
            .license = "OFL",
            .weights = std::move(weights),
            .styles = {"normal"},
            .is_variable = variable,
            .designer = "",
            .free = true,
            .download_url = std::nullopt,
            .purchase_url = std::nullopt,
            .foundry = "Google Fonts",
            .price = "Free",
            .popularity = 0,
            .license_url = std::string(OFL_LICENSE_URL),
            .subsets = std::move(subsets)};
}

// An optional "+", then only ASCII digits, at most 4294967295.
std::optional<std::uint32_t> parse_weight(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::uint32_t value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string google_font_id(std::string_view family) {
    std::string id = base::ascii_lower(family);
    for (char& c : id)
        if (c == ' ') c = '-';
    return id;
}

std::vector<std::uint32_t> weights_from_variants(const std::vector<std::string>& variants) {
    std::set<std::uint32_t> weights;
    for (std::string_view v : variants) {
        while (v.ends_with("italic")) v.remove_suffix(6);
        if (auto weight = parse_weight(v)) weights.insert(*weight);
    }
    if (weights.empty()) return {400};
    return {weights.begin(), weights.end()};
}

MarketplaceEntry entry_from_metadata(const GMetaFamily& family) {
    std::vector<std::uint32_t> weights;
    for (auto w : family.weights) weights.push_back(static_cast<std::uint32_t>(w));  // the low 32 bits
    if (weights.empty()) weights = {400};
    return google_entry(family.family, family.category.value_or("sans-serif"), std::move(weights), family.subsets);
}

MarketplaceEntry entry_from_row(const GoogleFontInfo& row) {
    return google_entry(row.family, row.category, weights_from_variants(row.variants), {});
}

Result<std::vector<MarketplaceEntry>> fetch_google_metadata(const security::Transport& transport,
                                                            GoogleListCache& cache) {
    std::vector<MarketplaceEntry> entries;
    auto families = fetch_metadata_families(transport);
    if (families.ok()) {
        entries.reserve(families->size());
        for (const auto& f : *families) entries.push_back(entry_from_metadata(f));
        return entries;
    }
    base::log_debug(kLogTarget, "google metadata for marketplace failed: {}; falling back to fontsource mirror",
                    families.error().detail);
    auto list = google_font_list(false, transport, cache);
    entries.reserve(list.fonts.size());
    for (const auto& row : list.fonts) entries.push_back(entry_from_row(row));
    return entries;
}

}  // namespace zelk::marketplace::google_fonts
