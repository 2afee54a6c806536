#pragma once
// Which shell and plug-in operations the front end may call, from which window. The
// application's own commands are never looked up here.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"

namespace zelk::shell {

struct PermissionGrant {
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    bool local = true;  // the application's own embedded pages
    std::optional<int> scope_id;
};

struct PluginScope {
    std::vector<Json> allow;
    std::vector<Json> deny;
};

struct PermissionTable {
    std::map<std::string, std::vector<PermissionGrant>> allowed;
    std::map<std::string, std::vector<PermissionGrant>> denied;
    std::map<int, PluginScope> command_scopes;
    std::map<std::string, PluginScope> plugin_scopes;
};

inline constexpr std::string_view kPluginPrefix = "plugin:";

// The resolved capability: window "main", local pages only.
PermissionTable build_permission_table();

// "plugin:<module>|<command>" split into its two parts; nothing for any other name.
struct PluginCall {
    std::string module;
    std::string command;
};
std::optional<PluginCall> parse_plugin_key(std::string_view key);

// Refuses unless a grant of the key matches the calling window and no denial does.
Status check_permission(const PermissionTable& table, std::string_view key, std::string_view window_label);

// The opener's plug-in-wide scope: a URL must match one of its allowed patterns.
bool opener_allows(const PermissionTable& table, std::string_view url);

// Glob match with '*' (any run) and '?' (one character).
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace zelk::shell
