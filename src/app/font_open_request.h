#pragma once
// Which argument of a second launch names a font to hand to the running window.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_handle.h"

namespace zelk::app {

inline constexpr const char* kFontOpenRequestedEvent = "font-open-requested";

// `args` starts with the executable's own path, which is never considered.
std::optional<std::string> font_open_argument(const std::vector<std::string>& args);

// A second launch: sends font-open-requested with the first font argument, unchanged (the
// working folder is not applied), then brings the main window to the front in every case.
void forward_font_open_request(const platform::AppHandle& app, const std::vector<std::string>& args, const std::string& cwd,
                               const std::function<void()>& present_main_window);

}  // namespace zelk::app
