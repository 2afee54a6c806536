#pragma once
// What the window does with a navigation or new-window request.
#include <string_view>

namespace zelk::shell {

inline constexpr std::string_view kAppScheme = "zelk";
inline constexpr std::string_view kAppOrigin = "zelk://localhost";
inline constexpr std::string_view kAppStartUrl = "zelk://localhost/";

enum class NavigationChoice { LoadInApp, OpenInBrowser, Ignore };

// Only the app origin loads inside the window; http(s) goes to the system browser.
NavigationChoice classify_navigation(std::string_view uri, bool new_window);

bool is_app_origin(std::string_view uri);

}  // namespace zelk::shell
