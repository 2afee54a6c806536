/*
 * Picks the first launch argument with a font extension and emits it to the running window as an
 * event; with no such argument nothing is emitted.
 */
#include "app/font_open_request.h"

#include <string_view>

#include "base/font_extensions.h"

namespace zelk::app {

std::optional<std::string> font_open_argument(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        auto slash = arg.find_last_of("/\\");
        // Only the part after the last slash of either kind is tested, so "a.ttf/readme" is judged
        // by "readme" alone.
        auto ext = base::file_name_extension(slash == std::string_view::npos ? arg : arg.substr(slash + 1));
        if (ext && base::is_font_extension(*ext)) return args[i];
    }
    return std::nullopt;
}

void forward_font_open_request(const platform::AppHandle& app, const std::vector<std::string>& args, const std::string&,
                               const std::function<void()>& present_main_window) {
    if (auto font = font_open_argument(args)) app.emit(kFontOpenRequestedEvent, base::json_lossy_text(*font));
    if (present_main_window) present_main_window();
}

}  // namespace zelk::app
