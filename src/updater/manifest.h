#pragma once
// The update manifest the maker publishes:
//   {"version": "1.2.0", "notes": "...", "pub_date": "2026-12-01T12:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<base64 of the .minisig file>"}}}
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json.h"
#include "updater/version_order.h"

namespace zelk::updater {

// The platform entry this build installs.
inline constexpr std::string_view kUpdatePlatform = "linux-x86_64";

struct UpdateManifest {
    std::string version;
    Version parsed_version;
    std::string notes;
    std::string pub_date;
    std::string package_url;  // https
    std::string signature;
    Json raw;  // the whole manifest as it came
};

Result<UpdateManifest> parse_update_manifest(std::string_view text, std::string_view platform = kUpdatePlatform);

}  // namespace zelk::updater
