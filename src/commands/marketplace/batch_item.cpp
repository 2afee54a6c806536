#include "commands/marketplace/batch_item.h"

#include <fmt/format.h>

#include "commands/marketplace/download_files.h"
#include "commands/marketplace/source_files.h"

namespace zelk::commands::marketplace {
namespace {

Result<std::vector<DownloadTarget>> resolve(const BatchInstallItem& item, const security::Transport& transport) {
    const auto& s = item.source;
    if (s == "google") {
        auto css = google_css_file_list(item.family, transport);
        if (css.ok()) return css;
        return fontsource_file_list(item.id, item.family, transport);
    }
    if (s == "fontsource") return fontsource_file_list(item.id, item.family, transport);
    if (s == "fontshare") return fontshare_file_list(item.id, item.family, false, transport);
    if (s == "iconify" || s == "velvetyne" || s == "commercial" || s == "openfoundry") {
        return AppError::message("browse-only source (opens in browser, not installable in batch)");
    }
    return AppError::message(fmt::format("cannot install from source '{}'", s));
}

Result<std::uint64_t> install(const BatchInstallItem& item, const std::filesystem::path& dest_dir,
                              const security::Transport& transport) {
    ZELK_TRY(auto targets, resolve(item, transport));
    return download_files_to_dir(dest_dir, targets, transport);
}

}  // namespace

void install_batch_item(const BatchInstallItem& item, const std::filesystem::path& dest_dir, BatchResults& results,
                        const security::Transport& transport) {
    auto count = install(item, dest_dir, transport);
    BatchInstallResult result;
    result.family = item.family;
    result.source = item.source;
    if (count.ok()) {
        result.ok = true;
        result.count = count.value();
    } else {
        result.error = count.error().display();
    }
    std::lock_guard lock(results.mutex);
    results.results.push_back(std::move(result));
}

}  // namespace zelk::commands::marketplace
