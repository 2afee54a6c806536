#include "platform/app_fonts.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "base/logging.h"

namespace zelk::platform {
namespace fs = std::filesystem;
namespace {

std::mutex g_app_fonts_mutex;
// Absolute file -> ids of this process that use it.
std::map<fs::path, std::set<std::string, std::less<>>>& app_font_users() {
    static std::map<fs::path, std::set<std::string, std::less<>>> users;
    return users;
}

bool add_to_fontconfig(const fs::path& file) {
    return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())) == FcTrue;
}

}  // namespace

Status add_app_font(std::string_view font_id, const fs::path& file) {
    fs::path key = fs::absolute(file).lexically_normal();
    std::lock_guard lock(g_app_fonts_mutex);
    auto& users = app_font_users();
    if (auto it = users.find(key); it != users.end()) {
        it->second.emplace(font_id);
        return base::ok_status();
    }
    std::error_code ec;
    // A folder would be added with everything below it.
    if (!fs::is_regular_file(key, ec)) return AppError::message("not a font file: " + key.string());
    if (!add_to_fontconfig(key)) return AppError::message("fontconfig cannot load " + key.string());
    users[key].emplace(font_id);
    return base::ok_status();
}

Status remove_app_font(std::string_view font_id, const fs::path& file) {
    fs::path key = fs::absolute(file).lexically_normal();
    std::lock_guard lock(g_app_fonts_mutex);
    auto& users = app_font_users();
    auto it = users.find(key);
    if (it == users.end() || it->second.erase(std::string(font_id)) == 0) {
        return AppError::message("not loaded for this process: " + key.string());
    }
    if (!it->second.empty()) return base::ok_status();
    users.erase(it);
    // fontconfig cannot drop one application font: clear the set and add back the others.
    FcConfigAppFontClear(nullptr);
    for (const auto& [other, ids] : users) {
        if (!add_to_fontconfig(other)) {
            base::log_warn("zelk_app_lib::platform", "could not reload application font {}", other.string());
        }
    }
    return base::ok_status();
}

}  // namespace zelk::platform
