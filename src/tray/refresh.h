#pragma once
// The tray menu mirrors the active fonts. Commands that change the active set call
// refresh_menu when they succeed, with no lock held; the tray installs the hook that rebuilds
// the menu when it creates its icon. While no hook is installed (no tray icon) it does nothing.
#include <functional>

namespace zelk::commands {
struct AppState;
}

namespace zelk::tray {

using RefreshHook = std::function<void(commands::AppState&)>;

// Replaces the hook; an empty hook turns refreshing off again.
void set_refresh_hook(RefreshHook hook);
void refresh_menu(commands::AppState& state);

}  // namespace zelk::tray
