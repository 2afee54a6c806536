#pragma once
// Creating the tray icon at start-up.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "base/error.h"
#include "tray/indicator.h"

namespace zelk::db {
class Db;
}
namespace zelk::activation {
class Registry;
}

namespace zelk::tray {

inline constexpr const char* kTrayId = "zelk-tray";

struct TrayShell {
    std::function<void()> show_main_window;  // shows, restores and focuses it when it exists
    std::function<void(int exit_code)> exit_app;
    std::span<const std::uint8_t> icon_rgba;  // the window icon, square
    int icon_size = 0;
};

// Writes the window icon for the tray host, creates the icon with the menu and installs the
// refresh hook, which rebuilds the menu on the main thread and waits for it there; once the
// main loop has ended the hook does nothing. Main thread. The icon lives as long as the
// returned pointer; drop it on the main thread.
Result<std::shared_ptr<tray::TrayIndicator>> install(std::shared_ptr<db::Db> catalog,
                                                         std::shared_ptr<activation::Registry> registry,
                                                         const TrayShell& shell);

}  // namespace zelk::tray
