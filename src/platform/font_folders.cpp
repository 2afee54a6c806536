#include "platform/font_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/identity.h"

namespace zelk::platform {
namespace {

const char* non_empty_env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

fs::path home_or_temp() {
    if (const char* home = non_empty_env("HOME")) return home;
    return fs::temp_directory_path() / ("zelk-home-" + std::to_string(getuid()));
}

fs::path xdg_dir(const char* var, const char* home_suffix) {
    if (const char* xdg = non_empty_env(var)) return xdg;
    return home_or_temp() / home_suffix;
}

}  // namespace

fs::path runtime_app_dir() {
    if (const char* runtime = non_empty_env("XDG_RUNTIME_DIR")) return fs::path(runtime) / base::kIdentifier;
    return fs::temp_directory_path() / (std::string(base::kIdentifier) + "-" + std::to_string(getuid()));
}

fs::path login_fonts_dir() { return runtime_app_dir() / "fonts"; }

fs::path user_fonts_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share") / "fonts" / base::kIdentifier; }

fs::path fontconfig_user_confd() { return xdg_dir("XDG_CONFIG_HOME", ".config") / "fontconfig" / "conf.d"; }

Status create_font_folder(const fs::path& dir, bool private_to_user) {
    std::error_code ec;
    if (!private_to_user) {
        fs::create_directories(dir, ec);
        return ec ? Status(AppError::io(ec)) : base::ok_status();
    }
    fs::create_directories(dir.parent_path().parent_path(), ec);
    // Every level we create ourselves is private; the top must be ours and closed to others,
    // since a folder in the shared temporary folder could have been planted by someone else.
    for (const auto& level : {dir.parent_path(), dir}) {
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return AppError::io_errno(errno);
        struct stat st {};
        if (lstat(level.c_str(), &st) != 0) return AppError::io_errno(errno);
        if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
            return AppError::io("refusing font folder not private to this user: " + level.string());
        }
    }
    return base::ok_status();
}

}  // namespace zelk::platform
