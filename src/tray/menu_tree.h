#pragma once
// A tray menu as plain data: what the tray module builds and the indicator shows.
#include <string>
#include <vector>

namespace zelk::tray {

struct TrayMenuItem {
    enum class Kind { Item, Separator, Submenu };
    Kind kind = Kind::Item;
    std::string id;  // what a choice reports; empty for entries that report none
    std::string text;
    bool enabled = true;
    std::vector<TrayMenuItem> items;  // a submenu's entries

    bool operator==(const TrayMenuItem&) const = default;
};

using TrayMenu = std::vector<TrayMenuItem>;

}  // namespace zelk::tray
