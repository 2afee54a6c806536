#include "marketplace/google_fonts/font_list.h"

#include <algorithm>

#include "base/logging.h"
#include "base/text_case.h"
#include "base/json_reader.h"
#include "marketplace/google_fonts/metadata.h"
#include "marketplace/listing_request.h"
#include "security/service_hosts.h"

namespace zelk::marketplace::google_fonts {

const std::array<OfflineFamily, 32> GOOGLE_OFFLINE_FAMILIES = {{
    {"ABeeZee", "sans-serif", "400 400italic"},
    {"Arvo", "serif", "400 700 400italic 700italic"},
    {"Barlow", "sans-serif", "100 300 400 500 600 700 800 900"},
    {"Cormorant", "serif", "300 400 500 600 700"},
    {"Dancing Script", "handwriting", "400 500 600 700"},
    {"Fira Code", "monospace", "300 400 500 600 700"},
    {"IBM Plex Mono", "monospace", "100 200 300 400 500 600 700"},
    {"IBM Plex Sans", "sans-serif", "100 200 300 400 500 600 700"},
    {"IBM Plex Serif", "serif", "100 200 300 400 500 600 700"},
    {"Inter", "sans-serif", "100 200 300 400 500 600 700 800 900"},
    {"JetBrains Mono", "monospace", "100 300 400 500 700 800"},
    {"Karla", "sans-serif", "200 300 400 500 600 700 800"},
    {"Lato", "sans-serif", "100 300 400 700 900"},
    {"Libre Baskerville", "serif", "400 700 400italic"},
    {"Lora", "serif", "400 500 600 700"},
    {"Merriweather", "serif", "300 400 700 900"},
    {"Montserrat", "sans-serif", "100 200 300 400 500 600 700 800 900"},
    {"Noto Sans", "sans-serif", "400 500 600 700"},
    {"Noto Serif", "serif", "400 500 600 700"},
    {"Open Sans", "sans-serif", "300 400 500 600 700 800"},
    {"Oswald", "sans-serif", "200 300 400 500 600 700"},
    {"Playfair Display", "serif", "400 500 600 700 800 900"},
    {"Poppins", "sans-serif", "100 200 300 400 500 600 700 800 900"},
    {"PT Sans", "sans-serif", "400 700"},
    {"PT Serif", "serif", "400 700"},
    {"Raleway", "sans-serif", "100 200 300 400 500 600 700 800 900"},
    {"Roboto", "sans-serif", "100 300 400 500 700 900"},
    {"Roboto Mono", "monospace", "100 300 400 500 700"},
    {"Roboto Slab", "serif", "100 300 400 500 700 800 900"},
    {"Source Sans 3", "sans-serif", "200 300 400 500 600 700 900"},
    {"Source Serif 4", "serif", "200 300 400 500 600 700 900"},
    {"Work Sans", "sans-serif", "100 200 300 400 500 600 700 800 900"},
}};

namespace {

// The smaller Fontsource record of this list; other keys are skipped.
struct FontsourceFont {
    std::string family;
    std::string category;
    std::vector<std::uint32_t> weights;
    std::vector<std::string> styles;
};

constexpr std::array<std::string_view, 5> kFontKeys = {"id", "family", "category", "weights", "styles"};
constexpr base::RecordShape kFontShape{
    .name = "struct FontsourceFont", .keys = kFontKeys, .optional_mask = 0b11000, .min_elements = 3};

Status read_font(base::JsonReader& r, FontsourceFont& out) {
    std::string id;  // required, not used
    return r.read_record(kFontShape, [&](std::size_t i) -> Status {
        switch (i) {
            case 0: return r.read_string(id);
            case 1: return r.read_string(out.family);
            case 2: return r.read_string(out.category);
            case 3: return r.read_u32s(out.weights);
            default: return r.read_strings(out.styles);
        }
    });
}

GoogleFontInfo row_from_fontsource(FontsourceFont font) {
    if (font.weights.empty()) font.weights = {400};
    if (font.styles.empty()) font.styles = {"normal", "italic"};
    GoogleFontInfo row{.family = std::move(font.family), .category = std::move(font.category), .variants = {}};
    for (auto weight : font.weights)
        for (const auto& style : font.styles) row.variants.push_back(std::to_string(weight) + (style == "italic" ? "italic" : ""));
    return row;
}

GoogleFontInfo row_from_metadata(const GMetaFamily& family) {
    GoogleFontInfo row{.family = family.family,
                       .category = base::to_lower_full(family.category.value_or("sans-serif")),
                       .variants = {}};
    std::vector<std::int64_t> weights = family.weights.empty() ? std::vector<std::int64_t>{400} : family.weights;
    std::vector<std::int64_t> styles = family.styles.empty() ? std::vector<std::int64_t>{0, 1} : family.styles;
    for (auto weight : weights)
        for (auto style : styles) row.variants.push_back(std::to_string(weight) + (style == 1 ? "italic" : ""));
    return row;
}

}  // namespace

std::vector<GoogleFontInfo> offline_font_list() {
    std::vector<GoogleFontInfo> rows;
    for (const auto& f : GOOGLE_OFFLINE_FAMILIES) {
        GoogleFontInfo row{.family = std::string(f.family), .category = std::string(f.category), .variants = {}};
        for (std::string_view rest = f.variants; !rest.empty();) {
            std::size_t space = rest.find(' ');
            row.variants.emplace_back(rest.substr(0, space));
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<GoogleFontInfo> rows_from_metadata(const std::vector<GMetaFamily>& families) {
    struct Keyed {
        std::string key;
        GoogleFontInfo row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(families.size());
    for (const auto& f : families) keyed.push_back({base::to_lower_full(f.family), row_from_metadata(f)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<GoogleFontInfo> rows;
    rows.reserve(keyed.size());
    for (auto& k : keyed) rows.push_back(std::move(k.row));
    return rows;
}

Result<std::vector<GoogleFontInfo>> fontsource_font_rows(std::string_view body) {
    base::JsonReader r(body);
    std::vector<FontsourceFont> fonts;
    ZELK_CHECK(r.read_list(fonts, [&](FontsourceFont& font) { return read_font(r, font); }));
    ZELK_CHECK(r.finish());
    std::vector<GoogleFontInfo> rows;
    rows.reserve(fonts.size());
    for (auto& font : fonts) rows.push_back(row_from_fontsource(std::move(font)));
    return rows;
}

Result<std::vector<GoogleFontInfo>> fetch_fontsource_font_list(const security::Transport& transport) {
    security::HttpRequest request{
        .url = security::https_origin(security::Service::FontsourceApi) + "/v1/fonts", .limits = listing_time_limits()};
    ZELK_TRY(auto body, get_listing(std::move(request), transport, "fontsource API request failed",
                                    "fontsource read failed"));
    auto rows = fontsource_font_rows(body);
    if (!rows.ok()) return AppError::message("fontsource parse failed: " + rows.error().detail);
    return rows;
}

std::optional<GoogleFontList> GoogleListCache::fresh_copy() {
    std::optional<GoogleFontList> copy;
    {
        std::lock_guard stamp_lock(cached_at_mutex_);
        if (!cached_at_) return std::nullopt;
        auto elapsed = std::max(now_() - *cached_at_, std::chrono::steady_clock::duration::zero());
        if (elapsed > GOOGLE_LIST_TTL) return std::nullopt;
        std::lock_guard list_lock(list_mutex_);
        if (!list_) return std::nullopt;
        copy = GoogleFontList{*list_, ""};
    }
    std::lock_guard source_lock(source_mutex_);
    copy->source = source_.value_or("cache");
    return copy;
}

void GoogleListCache::store(const std::vector<GoogleFontInfo>& fonts, std::string_view source) {
    {
        std::lock_guard lock(list_mutex_);
        list_ = fonts;
    }
    {
        std::lock_guard lock(cached_at_mutex_);
        cached_at_ = now_();
    }
    std::lock_guard lock(source_mutex_);
    source_ = std::string(source);
}

GoogleListCache& google_list_cache() {
    static GoogleListCache cache;
    return cache;
}

GoogleFontList google_font_list(bool force_refresh, const security::Transport& transport, GoogleListCache& cache) {
    if (!force_refresh) {
        if (auto copy = cache.fresh_copy()) return std::move(*copy);
    }
    auto families = fetch_metadata_families(transport);
    if (families.ok()) {
        auto rows = rows_from_metadata(*families);
        cache.store(rows, "google-metadata");
        return {std::move(rows), "google-metadata"};
    }
    base::log_warn(kLogTarget, "google metadata fetch failed: {}", families.error().detail);
    auto fontsource = fetch_fontsource_font_list(transport);
    if (fontsource.ok()) {
        cache.store(*fontsource, "fontsource");
        return {std::move(fontsource).value(), "fontsource"};
    }
    base::log_warn(kLogTarget, "fontsource fallback fetch failed: {}", fontsource.error().detail);
    return {offline_font_list(), "offline"};
}

}  // namespace zelk::marketplace::google_fonts
