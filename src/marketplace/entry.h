#pragma once
// One downloadable font family of the marketplace catalogue, as one source describes it, and
// its JSON form: the form of the command results and of the cache file alike.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "base/json_reader.h"
#include "base/json_writer.h"
#include "security/service_hosts.h"

namespace zelk::marketplace {

// The SIL Open Font License page, the licence address of every OFL source's entries.
inline const std::string OFL_LICENSE_URL = security::https_origin(security::Service::OflLicenseSite) + "/OFL";

// The `source` labels. Iconify produces no entry; the merge and installs still know it.
enum class CatalogSource { Fontsource, Google, Velvetyne, Fontshare, Commercial, OpenFoundry, Iconify };
inline constexpr std::array<CatalogSource, 6> kCatalogSources = {
    CatalogSource::Fontsource, CatalogSource::Google,     CatalogSource::Velvetyne,
    CatalogSource::Fontshare,  CatalogSource::Commercial, CatalogSource::OpenFoundry};
std::string_view label(CatalogSource source);
// By exact label; none for any other text, other cases included.
std::optional<CatalogSource> catalog_source(std::string_view label);

struct MarketplaceEntry {
    std::string source;
    std::string id;
    std::string family;
    std::string category;
    std::string license;
    std::vector<std::uint32_t> weights;
    std::vector<std::string> styles;
    bool is_variable = false;
    std::string designer;
    bool free = false;
    std::optional<std::string> download_url;
    std::optional<std::string> purchase_url;
    std::optional<std::string> foundry;
    std::optional<std::string> price;
    std::uint32_t popularity = 0;
    std::optional<std::string> license_url;
    std::vector<std::string> subsets;

    bool operator==(const MarketplaceEntry&) const = default;
};

// Compact, keys in field order; the four optional texts as null when absent, `licenseUrl`
// left out when absent and `subsets` when empty.
void write_entry(base::JsonWriter& w, const MarketplaceEntry& entry);
std::string entry_json_text(const MarketplaceEntry& entry);
Json entry_json(const MarketplaceEntry& entry);

// An object (exact keys; `popularity`, `licenseUrl` and `subsets` may be absent) or an array
// of 14 to 17 values in field order.
Status read_entry(base::JsonReader& r, MarketplaceEntry& out);
Result<MarketplaceEntry> parse_entry(std::string_view text);

}  // namespace zelk::marketplace
