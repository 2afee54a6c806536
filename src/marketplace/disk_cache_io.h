#pragma once
// The marketplace cache file's content: {"entries":[entry, ...]}, compact, nothing after it.
// A file is used whole or not at all: one bad entry makes it unreadable.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json_reader.h"
#include "marketplace/entry.h"

namespace zelk::marketplace::disk_cache_io {

// The entries array of the file.
Status read_cache_entries(base::JsonReader& r, std::vector<MarketplaceEntry>& out);

// The object with the key `entries` (other keys skipped), or the array holding just the
// entries array; whitespace around it.
Result<std::vector<MarketplaceEntry>> parse_disk_file(std::string_view text);
std::string disk_file_text(const std::vector<MarketplaceEntry>& entries);

inline constexpr std::string_view kLogTarget = "zelk_app_lib::marketplace::disk_cache_io";

// platform::marketplace_catalog_file(): none when the environment names no place for it.
std::optional<std::filesystem::path> catalog_cache_path();

// The entries of a file modified at most `max_age` before `now` (a modification time after
// `now` counts as stale); none when the file is missing, stale or unusable.
std::optional<std::vector<MarketplaceEntry>> read_disk_cache(const std::filesystem::path& path,
                                                             std::filesystem::file_time_type now,
                                                             std::chrono::seconds max_age);

// Creates the folder, then writes the file in place in one call. Failures only reach the log.
void write_disk_cache(const std::filesystem::path& path, const std::vector<MarketplaceEntry>& entries);

}  // namespace zelk::marketplace::disk_cache_io
