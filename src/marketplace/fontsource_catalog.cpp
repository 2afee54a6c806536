#include "marketplace/fontsource_catalog.h"

#include <array>

#include <fmt/format.h>

#include "base/json_reader.h"
#include "marketplace/listing_request.h"
#include "security/service_hosts.h"

namespace zelk::marketplace {

namespace {

constexpr std::array<std::string_view, 9> kFontKeys = {"id",       "family", "category", "weights", "styles",
                                                   "variable", "type",   "license",  "defSubset"};
constexpr base::RecordShape kFontShape{
    .name = "struct FontsourceFont", .keys = kFontKeys, .optional_mask = 0b111000000, .min_elements = 6};

Status read_font(base::JsonReader& r, FontsourceFont& out) {
    std::optional<std::string> type;  // checked for its type, not used
    return r.read_record(kFontShape, [&](std::size_t i) -> Status {
        switch (i) {
            case 0: return r.read_string(out.id);
            case 1: return r.read_string(out.family);
            case 2: return r.read_string(out.category);
            case 3: return r.read_u32s(out.weights);
            case 4: return r.read_strings(out.styles);
            case 5: return r.read_bool(out.variable);
            case 6: return r.read_optional_string(type);
            case 7: return r.read_optional_string(out.license);
            default: return r.read_optional_string(out.def_subset);
        }
    });
}

}  // namespace

Result<std::vector<FontsourceFont>> read_fontsource_fonts(std::string_view body) {
    base::JsonReader r(body);
    std::vector<FontsourceFont> fonts;
    ZELK_CHECK(r.read_list(fonts, [&](FontsourceFont& font) { return read_font(r, font); }));
    ZELK_CHECK(r.finish());
    return fonts;
}

MarketplaceEntry fontsource_entry(const FontsourceFont& font) {
    std::uint32_t weight = font.weights.empty() ? 400 : font.weights.front();
    return {.source = "fontsource",
            .id = font.id,
            .family = font.family,
            .category = font.category,
            .license = font.license.value_or("OFL"),
            .weights = font.weights,
            .styles = font.styles,
            .is_variable = font.variable,
            .designer = "",
            .free = true,
            .download_url = fmt::format("{}/fontsource/fonts/{}@latest/{}-{}-normal.ttf",
                                        security::https_origin(security::Service::FontsourceFiles), font.id,
                                        font.def_subset.value_or("latin"), weight),
            .purchase_url = std::nullopt,
            .foundry = std::nullopt,
            .price = "Free",
            .popularity = 0,
            .license_url = std::string(OFL_LICENSE_URL),
            .subsets = {}};
}

Result<std::vector<MarketplaceEntry>> fetch_fontsource_catalog(const security::Transport& transport) {
    security::HttpRequest request{
        .url = security::https_origin(security::Service::FontsourceApi) + "/v1/fonts", .limits = listing_time_limits()};
    ZELK_TRY(auto body, get_listing(std::move(request), transport, "fontsource API request failed",
                                    "fontsource read failed"));
    auto fonts = read_fontsource_fonts(body);
    if (!fonts.ok()) return AppError::message("fontsource parse failed: " + fonts.error().detail);
    std::vector<MarketplaceEntry> entries;
    entries.reserve(fonts->size());
    for (const auto& font : *fonts) entries.push_back(fontsource_entry(font));
    return entries;
}

void fontsource_worker(SharedEntries& shared, const security::Transport& transport) {
    append_fetched(shared, "fontsource", fetch_fontsource_catalog(transport));
}

}  // namespace zelk::marketplace
