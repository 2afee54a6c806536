#pragma once
// The tray menu: showing the window, the active fonts (choosing one deactivates it),
// deactivating all, quitting. Rebuilt from scratch after every change of the active set.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tray/menu_tree.h"

namespace zelk::db {
class Db;
}
namespace zelk::activation {
class Registry;
}

namespace zelk::tray {

inline constexpr std::string_view kShowId = "zelk_show";
inline constexpr std::string_view kDeactivateAllId = "zelk_deactivate_all";
inline constexpr std::string_view kQuitId = "zelk_quit";
inline constexpr std::string_view kDeactivateFontPrefix = "zelk_deact_";

inline constexpr std::size_t kMaxFontItems = 50;
inline constexpr std::size_t kMaxLabelChars = 48;

// At most 48 characters (code points, not bytes): a longer label keeps 47 and gains "…".
std::string shorten_label(std::string_view label);

// One item per active font (the first 50, in the active set's order), then a disabled
// "…and more" when there are more; nothing when no font is active. A catalog that cannot be
// read leaves the registry's fonts, labelled with their ids.
std::optional<tray::TrayMenuItem> build_active_fonts_submenu(db::Db& catalog, const activation::Registry& registry);
tray::TrayMenu build_menu(db::Db& catalog, const activation::Registry& registry);

}  // namespace zelk::tray
