/*
 * An update passes through three steps: check() fetches the manifest and keeps a newer version in
 * `offered_`, download_locked() fetches and verifies that offer's package and keeps it in
 * `staged_`, and install_locked() puts it in place. The last two refuse to run without the result
 * of the step before. The public methods take the mutex, while the `_locked` ones expect it to be
 * held already.
 */
#include "updater/updater.h"

#include <fmt/format.h>

#include "updater/https_get.h"

namespace zelk::updater {

Result<UpdaterSettings> read_updater_settings(const Json& config, std::string current_version,
                                              std::filesystem::path executable) {
    // Only the first endpoint is read; later entries are neither used nor checked.
    if (!config.is_object() || !config.contains("endpoints") || !config["endpoints"].is_array() ||
        config["endpoints"].empty() || !config["endpoints"][0].is_string())
        return AppError::message("the updater has no endpoint configured");
    if (!config.contains("pubkey") || !config["pubkey"].is_string())
        return AppError::message("the updater has no public key configured");
    ZELK_TRY(auto key, parse_minisign_key(config["pubkey"].get<std::string>()));
    if (executable.empty()) return AppError::message("the updater cannot find the running executable");
    return UpdaterSettings{config["endpoints"][0].get<std::string>(), key, std::move(current_version),
                           std::move(executable)};
}

security::TimeLimits check_time_limits() {
    return {.connect = std::chrono::seconds(15), .total = std::chrono::seconds(30)};
}

security::TimeLimits download_time_limits() {
    return {.connect = std::chrono::seconds(15), .total = std::chrono::minutes(15)};
}

Updater::Updater(UpdaterSettings settings, security::Transport transport)
    : settings_(std::move(settings)), transport_(std::move(transport)) {}

Result<Json> Updater::check() {
    std::lock_guard lock(mutex_);
    std::string body;
    bool too_large = false;
    auto got = https_get_checked(settings_.endpoint, transport_, check_time_limits(), [&](std::string_view chunk) {
        // `body` never grows past the limit, so the subtraction cannot wrap: with 1,048,000 bytes
        // held, 576 more fit and a chunk of 577 is refused.
        too_large = chunk.size() > kManifestMaxBytes - body.size();
        if (!too_large) body.append(chunk);
        return !too_large;
    });
    // Tested before `got`, so the size limit is what gets reported, whatever the stopped request
    // returned.
    if (too_large) return AppError::message(fmt::format("update check failed: the manifest is larger than {} KiB", kManifestMaxBytes / 1024));
    if (!got.ok()) return AppError::message("update check failed: " + got.error().display());
    ZELK_TRY(auto manifest, parse_update_manifest(body));
    auto current = parse_version(settings_.current_version);
    if (!current) return AppError::message("the running version is not a semantic version: " + settings_.current_version);
    if (compare_versions(manifest.parsed_version, *current) <= 0) {
        // An earlier offer is dropped, so download() cannot fetch a version that the latest check
        // did not find newer.
        offered_.reset();
        return Json(nullptr);
    }
    Json answer = Json::object();
    answer["available"] = true;
    answer["currentVersion"] = settings_.current_version;
    answer["version"] = manifest.version;
    answer["date"] = manifest.pub_date;
    answer["body"] = manifest.notes;
    answer["rawJson"] = manifest.raw;
    // Moved last, since the answer above still reads the manifest.
    offered_ = std::move(manifest);
    return answer;
}

Status Updater::download_locked() {
    if (!offered_) return AppError::message("no update to download: check for updates first");
    // A package staged earlier is deleted first, even if the new download then fails.
    staged_.reset();
    ZELK_TRY(auto package, StagedPackage::create(settings_.executable));
    Status written = base::ok_status();
    bool too_large = false;
    auto got = https_get_checked(offered_->package_url, transport_, download_time_limits(), [&](std::string_view chunk) {
        too_large = chunk.size() > kPackageMaxBytes - package.size();
        if (!too_large) written = package.append(chunk);
        return !too_large && written.ok();
    });
    if (!written.ok()) return written;
    if (too_large) return AppError::message(fmt::format("update download failed: the package is larger than {} MiB", kPackageMaxBytes >> 20));
    if (!got.ok()) return AppError::message("update download failed: " + got.error().display());
    // Until this passes the package is a local variable, so an early return deletes its temporary
    // file and `staged_` receives only verified packages.
    ZELK_CHECK(verify_package(package, offered_->signature, settings_.key));
    staged_.emplace(std::move(package));
    return base::ok_status();
}

Status Updater::install_locked() {
    if (!staged_) return AppError::message("no update to install: download it first");
    auto installed = staged_->install();
    // Emptied on success and failure alike. After a failed install this deletes the temporary
    // file, so download() is needed again, but not check().
    staged_.reset();
    return installed;
}

Status Updater::download() {
    std::lock_guard lock(mutex_);
    return download_locked();
}

Status Updater::install() {
    std::lock_guard lock(mutex_);
    return install_locked();
}

Status Updater::download_and_install() {
    std::lock_guard lock(mutex_);
    // One lock covers both steps, so no check() can change the offer in between; calling
    // download() here would lock the mutex twice.
    ZELK_CHECK(download_locked());
    return install_locked();
}

}  // namespace zelk::updater
