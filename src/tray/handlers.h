#pragma once
// What the tray's menu choices and icon events do.
#include <functional>
#include <string_view>

namespace zelk::db {
class Db;
}
namespace zelk::activation {
class Registry;
}

namespace zelk::tray {

// What the tray asks of the shell and of itself.
struct TrayActions {
    std::function<void()> show_main_window;  // shows, restores and focuses it when it exists
    std::function<void(int exit_code)> exit_app;
    std::function<void()> refresh_menu;  // rebuilds the menu from the active set
};

// "zelk_show", "zelk_quit", "zelk_deactivate_all", or "zelk_deact_" and a font id; anything
// else does nothing. Deactivations reach every load of the font, permanent activations of
// earlier runs included, delete the rows and rebuild the menu.
void on_menu_event(db::Db& catalog, activation::Registry& registry, const TrayActions& actions, std::string_view id);

struct TrayIconEvent {
    enum class Kind { Click, DoubleClick, Enter, Move, Leave };
    enum class Button { Left, Right, Middle };
    enum class ButtonState { Up, Down };
    Kind kind = Kind::Click;
    Button button = Button::Left;
    ButtonState button_state = ButtonState::Up;
};

// A released left click shows the main window; every other event does nothing.
void on_tray_icon_click(const TrayActions& actions, const TrayIconEvent& event);

}  // namespace zelk::tray
