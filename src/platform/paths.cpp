#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/identity.h"

namespace zelk::platform {
namespace {

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

Result<fs::path> home_based(const char* xdg_var, const char* home_suffix) {
    if (const char* xdg = env(xdg_var)) return fs::path(xdg) / base::kIdentifier;
    if (const char* home = env("HOME")) return fs::path(home) / home_suffix / base::kIdentifier;
    return AppError::message(std::string("neither ") + xdg_var + " nor HOME is set");
}

fs::path or_temp(Result<fs::path> dir, const char* leaf) {
    if (dir.ok()) return dir.value();
    return fs::temp_directory_path() / "zelk" / leaf;
}

}  // namespace

Result<fs::path> app_data_dir() {
    if (const char* appdata = env("APPDATA")) return fs::path(appdata) / base::kIdentifier;
    return home_based("XDG_DATA_HOME", ".local/share");
}

fs::path app_data_dir_or_temp() {
    auto dir = app_data_dir();
    return dir.ok() ? dir.value() : fs::temp_directory_path() / "zelk";
}

fs::path local_data_dir() {
    if (const char* local = env("LOCALAPPDATA")) return fs::path(local) / base::kIdentifier;
    return or_temp(home_based("XDG_STATE_HOME", ".local/state"), "state");
}

fs::path log_dir() { return local_data_dir() / "logs"; }

fs::path config_dir() { return or_temp(home_based("XDG_CONFIG_HOME", ".config"), "config"); }

std::optional<fs::path> marketplace_catalog_file() {
    constexpr const char* kFile = "marketplace-catalog.json";
    if (const char* appdata = env("APPDATA")) return fs::path(appdata) / "ZELK" / kFile;
    auto dir = home_based("XDG_CACHE_HOME", ".cache");
    if (!dir.ok()) return std::nullopt;
    return dir.value() / kFile;
}

fs::path system_fonts_dir() {
    if (auto windir = windows_dir(); !windir.empty()) return windir / "Fonts";
    return "/usr/share/fonts";
}

fs::path windows_dir() {
    const char* windir = env("WINDIR");
    return windir ? fs::path(windir) : fs::path();
}

fs::path user_config_home() {
    if (const char* xdg = env("XDG_CONFIG_HOME")) return xdg;
    if (const char* home = env("HOME")) return fs::path(home) / ".config";
    return {};
}

fs::path executable_path() {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // Once an update has replaced the file, the link names the old one as "PATH (deleted)"; the
    // program to start is the new file at PATH.
    constexpr std::string_view kReplaced = " (deleted)";
    std::string text = p.string();
    if (text.ends_with(kReplaced)) text.resize(text.size() - kReplaced.size());
    return text;
}

fs::path resources_dir() {
    auto exe = executable_path();
    if (exe.empty()) return {};
    auto beside = exe.parent_path() / "resources";
    auto installed = exe.parent_path().parent_path() / "share" / "zelk" / "resources";
    std::error_code ec;
    return fs::is_directory(installed, ec) && !fs::is_directory(beside, ec) ? installed : beside;
}

}  // namespace zelk::platform
