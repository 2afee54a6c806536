#pragma once
// The marketplace cache file's content: {"entries":[entry, ...]}, compact, nothing after it.
// A file is used whole or not at all: one bad entry makes it unreadable.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "db/json_reader.h"
#include "marketplace/entry.h"

namespace zelk::marketplace::disk_cache_io {

// The entries array of the file.
Status read_cache_entries(db::JsonReader& r, std::vector<MarketplaceEntry>& out);

// The object with the key `entries` (other keys skipped), or the array holding just the
// entries array; whitespace around it.
Result<std::vector<MarketplaceEntry>> parse_disk_file(std::string_view text);
std::string disk_file_text(const std::vector<MarketplaceEntry>& entries);

}  // namespace zelk::marketplace::disk_cache_io
