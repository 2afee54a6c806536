#include "marketplace/entry.h"

#include "base/json_builder.h"

namespace zelk::marketplace {

namespace {

constexpr std::array<std::string_view, 7> kLabels = {"fontsource", "google",      "velvetyne", "fontshare",
                                                     "commercial", "openfoundry", "iconify"};

constexpr std::array<std::string_view, 17> kKeys = {
    "source",   "id",          "family",      "category", "license", "weights",    "styles",
    "isVariable", "designer",  "free",        "downloadUrl", "purchaseUrl", "foundry", "price",
    "popularity", "licenseUrl", "subsets"};
constexpr std::uint32_t kOptionalKeys = (1u << 10) | (1u << 11) | (1u << 12) | (1u << 13) | (1u << 14) |
                                        (1u << 15) | (1u << 16);
constexpr base::RecordShape kShape{
    .name = "struct MarketplaceEntry", .keys = kKeys, .optional_mask = kOptionalKeys, .min_elements = 14};

template <typename W>
void write_optional(W& w, const std::optional<std::string>& text) {
    if (text)
        w.string(*text);
    else
        w.null();
}

template <typename W>
void write_strings(W& w, const std::vector<std::string>& texts) {
    w.begin_array();
    for (const auto& t : texts) w.string(t);
    w.end_array();
}

template <typename W>
void write_entry_to(W& w, const MarketplaceEntry& e) {
    w.begin_object()
        .key("source").string(e.source)
        .key("id").string(e.id)
        .key("family").string(e.family)
        .key("category").string(e.category)
        .key("license").string(e.license)
        .key("weights").begin_array();
    for (auto weight : e.weights) w.u64(weight);
    w.end_array().key("styles");
    write_strings(w, e.styles);
    w.key("isVariable").boolean(e.is_variable).key("designer").string(e.designer).key("free").boolean(e.free);
    w.key("downloadUrl");
    write_optional(w, e.download_url);
    w.key("purchaseUrl");
    write_optional(w, e.purchase_url);
    w.key("foundry");
    write_optional(w, e.foundry);
    w.key("price");
    write_optional(w, e.price);
    w.key("popularity").u64(e.popularity);
    if (e.license_url) w.key("licenseUrl").string(*e.license_url);
    if (!e.subsets.empty()) {
        w.key("subsets");
        write_strings(w, e.subsets);
    }
    w.end_object();
}

}  // namespace

std::string_view label(CatalogSource source) { return kLabels[static_cast<std::size_t>(source)]; }

std::optional<CatalogSource> catalog_source(std::string_view text) {
    for (std::size_t i = 0; i < kLabels.size(); ++i)
        if (kLabels[i] == text) return static_cast<CatalogSource>(i);
    return std::nullopt;
}

void write_entry(base::JsonWriter& w, const MarketplaceEntry& e) { write_entry_to(w, e); }

std::string entry_json_text(const MarketplaceEntry& entry) {
    std::string out;
    base::JsonWriter w(out);
    write_entry(w, entry);
    return out;
}

Json entry_json(const MarketplaceEntry& entry) {
    base::JsonBuilder b;
    write_entry_to(b, entry);
    return b.take();
}

Status read_entry(base::JsonReader& r, MarketplaceEntry& e) {
    return r.read_record(kShape, [&](std::size_t i) -> Status {
        switch (i) {
            case 0: return r.read_string(e.source);
            case 1: return r.read_string(e.id);
            case 2: return r.read_string(e.family);
            case 3: return r.read_string(e.category);
            case 4: return r.read_string(e.license);
            case 5: return r.read_u32s(e.weights);
            case 6: return r.read_strings(e.styles);
            case 7: return r.read_bool(e.is_variable);
            case 8: return r.read_string(e.designer);
            case 9: return r.read_bool(e.free);
            case 10: return r.read_optional_string(e.download_url);
            case 11: return r.read_optional_string(e.purchase_url);
            case 12: return r.read_optional_string(e.foundry);
            case 13: return r.read_optional_string(e.price);
            case 14: return r.read_u32(e.popularity);
            case 15: return r.read_optional_string(e.license_url);
            default: return r.read_strings(e.subsets);
        }
    });
}

Result<MarketplaceEntry> parse_entry(std::string_view text) {
    base::JsonReader r(text);
    MarketplaceEntry entry;
    ZELK_CHECK(read_entry(r, entry));
    ZELK_CHECK(r.finish());
    return entry;
}

}  // namespace zelk::marketplace
