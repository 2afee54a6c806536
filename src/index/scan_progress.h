#pragma once
// What a library scan tells the front end: progress events and the final counts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "platform/app_handle.h"

namespace zelk::index {

inline constexpr const char* kScanProgressEvent = "scan://progress";

struct ScanProgress {
    std::uint64_t scanned = 0;
    std::uint64_t added = 0;
    std::uint64_t updated = 0;
    std::optional<std::uint64_t> total;
    std::string current_path;
};

struct ScanResult {
    std::uint64_t total = 0;
    std::uint64_t added = 0;
    std::uint64_t updated = 0;
    std::uint64_t failed = 0;
    // The first file that gave no record, so a message can name one.
    std::string first_failed;
    // Source folders that could not be read (gone, unplugged, not a folder, no permission): their
    // fonts stay in the catalog as they were.
    std::vector<std::string> missing_sources;
};

Json to_json(const ScanProgress& progress);
Json to_json(const ScanResult& result);

// Sent to every window; a failure to deliver is ignored.
void emit_scan_progress(const platform::AppHandle& app, const ScanProgress& progress);

}  // namespace zelk::index
