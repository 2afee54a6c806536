/*
 * Gathers the folders that may hold leftover temporary files and clears the stale ones from each,
 * logging one total when something was removed. The list is made from the state at the time of the
 * call, so a data folder that did not resolve or a catalog not yet opened just shortens it.
 */
#include "app/temp_sweep.h"

#include <chrono>
#include <vector>

#include "base/identity.h"
#include "base/logging.h"
#include "db/db.h"
#include "platform/atomic_file.h"
#include "platform/font_folders.h"
#include "platform/paths.h"
#include "platform/write_places.h"
#include "security/write_guard.h"
#include "sync_engine/folder_sync.h"

namespace zelk::app {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::hours kStaleAfter{24};

std::optional<fs::path> approved_sync_folder(commands::AppState& state) {
    std::optional<fs::path> stored;
    {
        // The inner block gives the connection back before the folder check, which does not need
        // it.
        auto conn = state.db->conn();
        stored = sync_engine::stored_folder(*conn);
    }
    if (!stored) return std::nullopt;
    // A stored folder the guard turns down is left out of the sweep, and the path used is the one
    // the guard returns, not the stored text.
    auto folder = security::guard_open_folder(stored->string(), platform::write_places(), security::MissingFolder::Fail);
    if (!folder.ok()) return std::nullopt;
    return folder->path;
}

}  // namespace

std::vector<fs::path> desktop_write_folders() {
    return {platform::user_fonts_dir(), platform::login_fonts_dir(), platform::fontconfig_user_confd(),
            platform::executable_path().parent_path()};
}

void sweep_stale_temp_files(commands::AppState& state, const std::vector<fs::path>& more) {
    std::vector<fs::path> folders = more;
    if (state.app.app_data_dir.ok()) {
        folders.push_back(state.app.app_data_dir.value());
        folders.push_back(state.app.app_data_dir.value() / "vault");
    }
    if (!state.app.config_dir.empty()) folders.push_back(state.app.config_dir);
    if (state.db) {
        if (auto sync = approved_sync_folder(state)) folders.push_back(*sync);
    }
    std::size_t removed = 0;
    for (const auto& folder : folders) {
        if (!folder.empty()) removed += platform::remove_stale_temp_files(folder, kStaleAfter);
    }
    if (removed > 0) base::log_info(base::kAppTarget, "removed {} temporary files left by an interrupted run", removed);
}

}  // namespace zelk::app
