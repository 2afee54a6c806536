#pragma once
// The updater plug-in: asks the maker's manifest for a newer version, downloads its package,
// verifies the package's minisign signature with the configured key and only then puts it in
// place of the running executable.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/json.h"
#include "security/https_client.h"
#include "updater/manifest.h"
#include "updater/minisign.h"
#include "updater/staged_package.h"

namespace zelk::updater {

inline constexpr std::size_t kManifestMaxBytes = 1 << 20;
inline constexpr std::uint64_t kPackageMaxBytes = 512ull << 20;

struct UpdaterSettings {
    std::string endpoint;
    MinisignKey key;
    std::string current_version;
    std::filesystem::path executable;  // the file an update replaces
};

// From the plug-in's configuration object: its first "endpoints" entry and its "pubkey".
Result<UpdaterSettings> read_updater_settings(const Json& config, std::string current_version,
                                              std::filesystem::path executable);

// Without them a network that drops packets would leave a check or an install unanswered.
security::TimeLimits check_time_limits();
security::TimeLimits download_time_limits();

class Updater {
public:
    // `transport` is empty in the app; tests send the maker's host to a local server.
    explicit Updater(UpdaterSettings settings, security::Transport transport = {});

    // null when the manifest offers nothing newer, else {available, currentVersion, version,
    // date, body, rawJson}.
    Result<Json> check();
    // The package of the version the last check offered, verified and waiting beside the executable.
    Status download();
    // Puts the downloaded package in place of the executable.
    Status install();
    Status download_and_install();

private:
    Status download_locked();
    Status install_locked();

    std::mutex mutex_;  // one operation at a time
    UpdaterSettings settings_;
    security::Transport transport_;
    std::optional<UpdateManifest> offered_;
    std::optional<StagedPackage> staged_;
};

}  // namespace zelk::updater
