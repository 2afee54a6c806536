#include "platform/navigation.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zelk::platform {
namespace {

std::string lower_scheme(std::string_view uri) {
    auto colon = uri.find(':');
    if (colon == std::string_view::npos) return {};
    std::string s(uri.substr(0, colon));
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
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

}  // namespace zelk::platform
