/*
 * Sorts a requested URI, from its text alone, into loading in the window, handing to the system
 * browser or ignoring; a new-window request never loads in the app, even for the app's own origin.
 */
#include "shell/navigation.h"

#include <string>

#include "base/text_case.h"

namespace zelk::shell {
namespace {

std::string lower_scheme(std::string_view uri) {
    auto colon = uri.find(':');
    if (colon == std::string_view::npos) return {};
    return base::ascii_lower(uri.substr(0, colon));
}

}  // namespace

bool is_app_origin(std::string_view uri) {
    if (uri.substr(0, kAppOrigin.size()) != kAppOrigin) return false;
    return uri.size() == kAppOrigin.size() || uri[kAppOrigin.size()] == '/';
}

NavigationChoice classify_navigation(std::string_view uri, bool new_window) {
    if (!new_window && is_app_origin(uri)) return NavigationChoice::LoadInApp;
    auto scheme = lower_scheme(uri);
    if (scheme == "http" || scheme == "https") return NavigationChoice::OpenInBrowser;
    return NavigationChoice::Ignore;
}

}  // namespace zelk::shell
