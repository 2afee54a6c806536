#include "app/setup.h"

#include <cstdlib>
#include <map>

#include "app/catalog_recovery.h"
#include "app/identity.h"
#include "app/logging.h"
#include "platform/asset_protocol.h"
#include "platform/paths.h"

namespace zelk::app {
namespace fs = std::filesystem;

AppState make_desktop_state(const AppContext& context) {
    AppState state;
    state.app.app_data_dir = platform::app_data_dir_or_temp();
    state.app.log_dir = platform::log_dir();
    state.app.config_dir = platform::config_dir();
    state.app.resources_dir = platform::resources_dir();

    std::map<std::string, fs::path> bases{{"$RESOURCE", state.app.resources_dir}};
    const char* home = std::getenv("HOME");
    if (home && *home) bases["$HOME"] = home;
    if (const char* windir = std::getenv("WINDIR"); windir && *windir) bases["$WINDIR"] = windir;
    platform::grant_scope_patterns(*state.app.asset_scope, context.settings.security.asset_scope, bases);
    // The per-user font folder of this platform stands where the configured one has no meaning.
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && *data_home) state.app.asset_scope->allow_directory(fs::path(data_home) / "fonts", false);
    else if (home && *home) state.app.asset_scope->allow_directory(fs::path(home) / ".local/share/fonts", false);
    return state;
}

Status setup_app(AppState& state) {
    std::error_code ec;
    const auto& dir = state.app.app_data_dir.value();
    fs::create_directories(dir, ec);
    if (ec) log_warn(kAppTarget, "could not create {}: {}", dir.string(), ec.message());
    ZELK_TRY(state.db, open_or_recreate_catalog(dir));
    return ok_status();
}

}  // namespace zelk::app
