#pragma once
// The window's application state and the start-up routine that runs before the window shows.
#include <functional>

#include "shell/context.h"
#include "commands/app_state.h"

namespace zelk::app {

// Folders resolved as the desktop program uses them, and the asset scope's fixed grants.
commands::AppState make_desktop_state(const shell::AppContext& context);

// Runs once the window exists and before it is shown. Each further start-up step (catalog,
// first-run source, asset grants, re-activation, tray, models, sync watcher) goes here in
// order; a step that may fail logs and goes on, and only an error returned from here stops
// start-up.
// `install_tray` is the tray step (the window has one, a headless run none): it runs once the
// catalog and the registry are registered, and a failure is logged as "tray install failed: ".
Status setup_app(commands::AppState& state, const std::function<Status()>& install_tray = {});

}  // namespace zelk::app
