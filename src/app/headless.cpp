/*
 * Builds a command state from one data folder, with no window involved: the paths first, then the
 * folder on disk, then the catalog and the steps that work from it.
 */
#include "app/headless.h"

#include "activation/reactivate.h"
#include "app/catalog_recovery.h"
#include "app/temp_sweep.h"
#include "commands/sync_commands.h"
#include "db/db.h"
#include "platform/paths.h"

namespace zelk::app {

Result<commands::AppState> make_headless_state(const std::filesystem::path& data_dir,
                                     std::shared_ptr<platform::EventSink> events) {
    commands::AppState state;
    state.app.app_data_dir = data_dir;
    state.app.log_dir = data_dir / "logs";
    state.app.config_dir = data_dir / "config";
    state.app.resources_dir = platform::resources_dir();
    state.app.events = std::move(events);
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (ec) return AppError::io_at(data_dir.string(), ec);
    ZELK_TRY(state.db, open_or_recreate_catalog(data_dir));
    state.registry = activation::reactivate_temporary(*state.db);
    // Comes after the catalog is opened, because the sweep asks it for the stored sync folder.
    sweep_stale_temp_files(state);
    state.sync_hook = commands::sync_after_mutation;
    return state;
}

}  // namespace zelk::app
