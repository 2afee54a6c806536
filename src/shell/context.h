#pragma once
// The configuration the program is built with, assembled once at start and read-only after.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/asset_table.h"
#include "base/json.h"
#include "shell/permissions.h"

namespace zelk::shell {

struct WindowSettings {
    std::string label = "main";
    std::string title = "ZELK";
    double width = 1440;
    double height = 900;
    std::optional<double> min_width = 1024;
    std::optional<double> min_height = 680;
    bool center = true;
    bool resizable = true;
    bool closable = true;
    bool focus = true;
    bool decorations = false;
};

struct SecuritySettings {
    std::string content_security_policy;
    // Glob patterns; "$RESOURCE", "$HOME", "$LOCALDATA" and "$WINDIR" name base folders.
    std::vector<std::string> asset_scope;
};

struct AppSettings {
    std::string version;
    std::string identifier;
    std::vector<WindowSettings> windows;
    SecuritySettings security;
    Json plugins;  // plug-in name -> its configuration; the updater's endpoint and signing key
};

struct SemVer {
    unsigned major = 0, minor = 0, patch = 0;
    std::string text() const;
};

struct PackageIdentity {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

inline constexpr int kIconSize = 32;
using IconRgba = std::array<std::uint8_t, kIconSize * kIconSize * 4>;

struct AppContext {
    AppSettings settings;
    PackageIdentity package;
    IconRgba default_window_icon{};
    PermissionTable permissions;
    const AssetTable* assets = nullptr;

    const WindowSettings& main_window() const { return settings.windows.front(); }
};

// Panics (throws PanicError) only on a constant that does not parse.
AppContext build_context(const AssetTable& assets);

// Runs `builder` (build_context in the program) on a thread with an 8 MiB stack and joins it at
// once. nullopt when the builder panicked; panics itself when the thread cannot be created.
std::optional<AppContext> build_context_on_large_stack(const std::function<AppContext()>& builder);

SemVer parse_semver(const std::string& text);

}  // namespace zelk::shell
