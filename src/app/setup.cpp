/*
 * Fills the desktop state in two phases: make_desktop_state resolves folders and fixed asset
 * grants before the shell is built, and setup_app later opens the catalog and starts what depends
 * on it. Both work on one AppState, and the steps of setup_app read what earlier ones stored
 * there, so their order matters. Of those steps only a failed catalog open is returned as an
 * error.
 */
#include "app/setup.h"

#include <cstdlib>
#include <map>
#include <optional>

#include "activation/reactivate.h"
#include "app/catalog_recovery.h"
#include "app/temp_sweep.h"
#include "base/identity.h"
#include "base/logging.h"
#include "db/queries.h"
#include "db/source_store.h"
#include "base/utf8.h"
#include "commands/source_grants.h"
#include "commands/sync_commands.h"
#include "index/scan.h"
#include "pairing/cooccur_embed.h"
#include "pairing/fontjoy.h"
#include "pairing/models.h"
#include "shell/asset_protocol.h"
#include "sync_engine/sync_watcher.h"
#include "platform/paths.h"

namespace zelk::app {
namespace fs = std::filesystem;

commands::AppState make_desktop_state(const shell::AppContext& context) {
    commands::AppState state;
    // This may hold an error instead of a path; it is kept as it is until resolve_data_dir deals
    // with it.
    state.app.app_data_dir = platform::app_data_dir();
    state.app.log_dir = platform::log_dir();
    state.app.config_dir = platform::config_dir();
    state.app.resources_dir = platform::resources_dir();

    std::map<std::string, fs::path> bases{{"$RESOURCE", state.app.resources_dir}};
    const char* home = std::getenv("HOME");
    // An unset or empty variable leaves its placeholder out of the map instead of tying it to an
    // empty path.
    if (home && *home) bases["$HOME"] = home;
    if (const char* windir = std::getenv("WINDIR"); windir && *windir) bases["$WINDIR"] = windir;
    shell::grant_scope_patterns(*state.app.asset_scope, context.settings.security.asset_scope, bases);
    // The per-user font folder of this platform stands where the configured one has no meaning.
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // An empty XDG_DATA_HOME counts as unset, as the XDG rules ask. With XDG_DATA_HOME=/d the
    // grant is /d/fonts; without it, HOME=/h gives /h/.local/share/fonts; with neither, no grant
    // is added here.
    if (data_home && *data_home) state.app.asset_scope->allow_directory(fs::path(data_home) / "fonts", false);
    else if (home && *home) state.app.asset_scope->allow_directory(fs::path(home) / ".local/share/fonts", false);
    state.sync_hook = commands::sync_after_mutation;
    return state;
}

namespace {

fs::path resolve_data_dir(commands::AppState& state) {
    if (!state.app.app_data_dir.ok()) {
        base::log_error(base::kAppTarget, "app data dir unavailable: {}; falling back to temp",
                  state.app.app_data_dir.error().display());
        // The fallback replaces the error in the state itself, so later readers such as the temp
        // sweep see the same folder as the catalog.
        state.app.app_data_dir = platform::app_data_dir_or_temp();
    }
    fs::path dir = state.app.app_data_dir.value();
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

// A first start (or one after every source was removed) gets the system font folder, indexed
// before the window shows. Any failure skips the step.
void add_default_source(commands::AppState& state) {
    std::optional<db::Source> added;
    {
        // The block ends the guard's life before index_source is given the database, so the scan
        // does not run with this connection still held.
        auto guard = state.db->conn();
        auto sources = db::list_sources(*guard);
        // A failed listing is treated like a filled one: without knowing that the table is empty,
        // nothing is added.
        if (!sources.ok() || !sources.value().empty()) return;
        const std::string path = base::lossy_utf8(platform::system_fonts_dir().string());
        // Once inserted, the row is not taken back here, even if the scan below fails, as that
        // result is dropped.
        auto id = db::insert_source(*guard, path, true);
        if (!id.ok()) return;
        added = db::Source{id.value(), path, true, {}};
    }
    (void)index::index_source(*state.db, *added);
}

// Source folders reach the webview only through these grants, and grants live in memory only;
// they follow the catalog's sources table, whichever process changed it.
void grant_source_folders(commands::AppState& state) {
    commands::refresh_source_grants(*state.db, *state.app.asset_scope);
    // The callback holds the catalog weakly, so the scope does not keep it open; once the catalog
    // is gone the callback answers with none.
    state.app.asset_scope->follow_sources([db = std::weak_ptr<db::Db>(state.db)] {
        auto catalog = db.lock();
        return catalog ? commands::catalog_source_grants(*catalog) : std::nullopt;
    });
}

// Sync failing to start never stops start-up; a watcher already registered is kept.
void start_sync_watcher(commands::AppState& state) {
    auto watcher = sync_engine::start_watcher(state.app, state.db);
    if (!watcher.ok()) {
        base::log_warn(base::kAppTarget, "sync watcher start failed: {}", watcher.error().display());
        return;
    }
    if (!state.sync_watcher) state.sync_watcher = std::move(watcher).value();
}

}  // namespace

Status setup_app(commands::AppState& state, const std::function<Status()>& install_tray) {
    const fs::path dir = resolve_data_dir(state);
    ZELK_TRY(state.db, open_or_recreate_catalog(dir));
    sweep_stale_temp_files(state, desktop_write_folders());
    add_default_source(state);
    grant_source_folders(state);
    // Has to be stored before the tray step, which passes the registry on to the tray.
    state.registry = activation::reactivate_temporary(*state.db);
    if (install_tray) {
        if (auto installed = install_tray(); !installed.ok()) {
            base::log_warn(base::kAppTarget, "tray install failed: {}", installed.error().display());
        }
    }
    pairing::fontjoy::load_cold_start(state.app.resources_dir, *state.db);
    pairing::load_models(state.app.resources_dir, pairing::onnx::executable_dir());
    pairing::cooccur_embed::rebuild_spectral_embedding();
    start_sync_watcher(state);
    return base::ok_status();
}

}  // namespace zelk::app
