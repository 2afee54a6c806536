#include "platform/fontconfig_snippet.h"

#include <mutex>

#include "platform/atomic_file.h"
#include "platform/font_folders.h"

namespace zelk::platform {
namespace {

std::string xml_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::mutex g_snippet_mutex;

}  // namespace

std::string fontconfig_dir_snippet(const std::filesystem::path& dir) {
    return "<?xml version=\"1.0\"?>\n"
           "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
           "<fontconfig>\n"
           "  <!-- Fonts ZELK activates for this login session. -->\n"
           "  <dir>" + xml_escape(dir.string()) + "</dir>\n"
           "</fontconfig>\n";
}

Status ensure_fontconfig_dir_snippet(const std::filesystem::path& dir) {
    std::lock_guard lock(g_snippet_mutex);
    auto confd = fontconfig_user_confd();
    auto file = confd / kFontconfigSnippetName;
    std::string wanted = fontconfig_dir_snippet(dir);
    std::error_code ec;
    if (read_whole_file(file, ec) == wanted && !ec) return base::ok_status();
    std::filesystem::create_directories(confd, ec);
    if (ec) return AppError::io(ec);
    if (auto err = write_file_atomically(file, wanted)) return AppError::io(err);
    return base::ok_status();
}

}  // namespace zelk::platform
