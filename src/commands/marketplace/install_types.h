#pragma once
// What the per-source resolvers produce and what one batch item answers.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/json.h"

namespace zelk::commands::marketplace {

inline constexpr const char* kLogTarget = "zelk_app_lib::commands::marketplace";

struct DownloadTarget {
    std::string url;
    std::string file_name;  // one file-name component

    bool operator==(const DownloadTarget&) const = default;
};

struct BatchInstallItem {
    std::string id;
    std::string family;
    std::string source;
};

struct BatchInstallResult {
    std::string family;
    std::string source;
    bool ok = false;
    std::uint64_t count = 0;
    std::string error;
};

// The results of one batch, appended to by every item's thread.
struct BatchResults {
    std::mutex mutex;
    std::vector<BatchInstallResult> results;
};

Json to_json(const BatchInstallResult& result);

}  // namespace zelk::commands::marketplace
