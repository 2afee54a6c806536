#pragma once
// The tray icon on Linux: an AppIndicator (StatusNotifierItem) whose menu the tray host shows.
// It has no tooltip and no click of its own; with no tray host on the desktop it is simply not
// seen. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "base/error.h"
#include "tray/menu_tree.h"

namespace zelk::tray {

struct TrayIconSpec {
    std::string id;     // also names the icon's bus objects
    std::string title;  // shown by hosts that show a title
    std::filesystem::path icon_png;
    std::string middle_click_id;  // the menu choice a middle click on the icon makes
};

// Reports the id of a chosen menu entry, on the main thread once the menu is done with the
// click, so the handler may replace the menu.
using TrayChoiceHandler = std::function<void(const std::string& id)>;

class TrayIndicator;

Result<std::shared_ptr<TrayIndicator>> create_tray_indicator(const TrayIconSpec& spec, const TrayMenu& menu,
                                                             TrayChoiceHandler on_choice);
// Replaces the whole menu.
void set_tray_menu(TrayIndicator& indicator, const TrayMenu& menu);

// Writes a square RGBA picture as a PNG file into a folder private to this user, once: a file
// already there is kept.
Status write_tray_icon(const std::filesystem::path& png, std::span<const std::uint8_t> rgba, int size);

}  // namespace zelk::tray
