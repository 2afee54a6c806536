#pragma once
// The Google source of the marketplace catalogue: one entry per metadata family, or per row of
// the Google font list when the metadata cannot be had. It always returns a list.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "marketplace/entry.h"
#include "marketplace/google_fonts/font_list.h"
#include "marketplace/google_fonts/gmeta_family.h"
#include "security/https_client.h"

namespace zelk::marketplace::google_fonts {

// A-Z lowered, every space a "-": "PT Sans" -> "pt-sans". Nothing else changes.
std::string google_font_id(std::string_view family);

// The weights a variant list names ("400italic" -> 400), ascending, each once; 400 when none.
std::vector<std::uint32_t> weights_from_variants(const std::vector<std::string>& variants);

MarketplaceEntry entry_from_metadata(const GMetaFamily& family);
MarketplaceEntry entry_from_row(const GoogleFontInfo& row);

// Never the error: the Google font list (unforced) stands in when the metadata fails.
Result<std::vector<MarketplaceEntry>> fetch_google_metadata(const security::Transport& transport = {},
                                                            GoogleListCache& cache = google_list_cache());

}  // namespace zelk::marketplace::google_fonts
