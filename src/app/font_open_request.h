#pragma once
// Which argument of a second launch names a font to hand to the running window.
#include <optional>
#include <string>
#include <vector>

namespace zelk::app {

inline constexpr const char* kFontOpenRequestedEvent = "font-open-requested";

// `args` starts with the executable's own path, which is never considered.
std::optional<std::string> font_open_argument(const std::vector<std::string>& args);

}  // namespace zelk::app
