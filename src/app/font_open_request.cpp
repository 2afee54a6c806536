#include "app/font_open_request.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zelk::app {
namespace {

std::string extension_of(std::string_view arg) {
    auto slash = arg.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? arg : arg.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return ext;
}

}  // namespace

std::optional<std::string> font_open_argument(const std::vector<std::string>& args) {
    static constexpr std::array<std::string_view, 5> kFontExtensions = {"ttf", "otf", "ttc", "woff", "woff2"};
    for (size_t i = 1; i < args.size(); ++i) {
        auto ext = extension_of(args[i]);
        if (ext.empty()) continue;
        if (std::find(kFontExtensions.begin(), kFontExtensions.end(), ext) != kFontExtensions.end()) return args[i];
    }
    return std::nullopt;
}

void forward_font_open_request(const AppHandle& app, const std::vector<std::string>& args, const std::string&,
                               const std::function<void()>& present_main_window) {
    if (auto font = font_open_argument(args)) app.emit(kFontOpenRequestedEvent, json_lossy_text(*font));
    if (present_main_window) present_main_window();
}

}  // namespace zelk::app
