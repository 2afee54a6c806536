#include "commands/marketplace/install.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include <fmt/format.h>

#include "commands/marketplace/batch_item.h"
#include "commands/marketplace/download_files.h"
#include "commands/marketplace/font_id.h"
#include "commands/marketplace/source_files.h"
#include "platform/atomic_file.h"
#include "security/guarded_fetch.h"
#include "security/service_hosts.h"

namespace zelk::commands::marketplace {
namespace {

InstallOutcome installed(std::uint64_t count) { return {.kind = InstallOutcome::Kind::Installed, .count = count}; }
InstallOutcome browse(std::string url) { return {.kind = InstallOutcome::Kind::Browse, .url = std::move(url)}; }

BatchInstallResult failed_row(const BatchInstallItem& item, std::string error) {
    return {.family = item.family, .source = item.source, .ok = false, .count = 0, .error = std::move(error)};
}

// Each worker takes the next unclaimed item until none is left; a throwing item still answers.
void run_items(const std::vector<BatchInstallItem>& items, std::atomic<std::size_t>& next,
               const std::filesystem::path& dir, BatchResults& results, const BatchWorker& worker) {
    for (std::size_t i = next++; i < items.size(); i = next++) {
        std::string failure;
        try {
            worker(items[i], dir, results);
            continue;
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown exception";
        }
        std::lock_guard lock(results.mutex);
        results.results.push_back(failed_row(items[i], "internal error: " + failure));
    }
}

}  // namespace

Json to_json(const InstallOutcome& o) {
    if (o.kind == InstallOutcome::Kind::Installed) return Json{{"kind", "installed"}, {"count", o.count}};
    return Json{{"kind", "browse"}, {"url", o.url}};
}

Result<InstallOutcome> install_from_source(std::string_view source, std::string_view id, std::string_view family,
                                           std::string_view dest_dir, const security::WritePlaces& places,
                                           const security::Transport& transport) {
    ZELK_TRY(auto dir, security::guard_write_path(dest_dir, places));
    ZELK_CHECK(validate_font_id(id));
    std::vector<DownloadTarget> targets;
    if (source == "google") {
        auto css = google_css_file_list(family, transport);
        if (css.ok() && !css->empty()) {
            targets = std::move(css.value());
        } else {
            targets = fontsource_file_list(id, family, transport);
        }
    } else if (source == "fontsource") {
        targets = fontsource_file_list(id, family, transport);
    } else if (source == "fontshare") {
        ZELK_TRY(targets, fontshare_file_list(id, family, true, transport));
    } else if (source == "velvetyne") {
        return browse(fmt::format("{}/velvetyne/{}/releases", security::https_origin(security::Service::GithubSite), id));
    } else if (source == "iconify") {
        return browse(fmt::format("{}/{}/", security::https_origin(security::Service::IconifySite), id));
    } else if (source == "commercial") {
        return browse("");
    } else {
        return AppError::message(fmt::format("cannot install from source '{}'", source));
    }
    ZELK_TRY(auto count, download_files_to_dir(dir, targets, transport));
    return installed(count);
}

Result<std::vector<BatchInstallResult>> install_batch(const std::vector<BatchInstallItem>& items,
                                                      std::string_view dest_dir, const security::WritePlaces& places,
                                                      const security::Transport& transport, BatchWorker worker) {
    ZELK_TRY(auto folder, security::guard_open_folder(dest_dir, places));
    const std::filesystem::path& dir = folder.path;
    for (const auto& item : items) {
        ZELK_CHECK(validate_font_id(item.id));
    }
    if (!worker) {
        worker = [&transport](const BatchInstallItem& item, const std::filesystem::path& d, BatchResults& r) {
            install_batch_item(item, d, r, transport);
        };
    }
    BatchResults results;
    results.results.reserve(items.size());
    std::atomic<std::size_t> next{0};
    {
        std::vector<std::jthread> pool;
        pool.reserve(kBatchWorkers);
        for (std::size_t n = 0; n < std::min(kBatchWorkers, items.size()); ++n) {
            try {
                pool.emplace_back([&] { run_items(items, next, dir, results, worker); });
            } catch (const std::system_error&) {
                break;  // the threads already started share the remaining items
            }
        }
        if (pool.empty()) {
            for (const auto& item : items) results.results.push_back(failed_row(item, "internal error: failed to spawn thread"));
        }
    }
    auto rows = std::move(results.results);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const BatchInstallResult& a, const BatchInstallResult& b) { return a.family < b.family; });
    return rows;
}

Status download_font(std::string_view url, std::string_view dest_path, const security::WritePlaces& places,
                     const security::Transport& transport) {
    ZELK_TRY(auto target, security::guard_write_target(dest_path, places));
    ZELK_TRY(auto body, security::guarded_fetch(url, transport));
    std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
    if (auto err = platform::replace_file_at(target.folder.fd.get(), target.name, bytes)) return AppError::io(err);
    return base::ok_status();
}

}  // namespace zelk::commands::marketplace
