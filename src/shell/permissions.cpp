/*
 * Decides whether a window may run a plug-in command by looking up its full key, such as
 * plugin:window|close, in a table of grants. build_permission_table turns the static list of
 * modules and commands into that table, and check_permission compares the calling window's label
 * with the grants stored under the key. The opener has a second gate over the URL itself, kept as
 * patterns in the same table. Both gates compare through glob_match and refuse when nothing
 * matches.
 */
#include "shell/permissions.h"

#include <algorithm>
#include <initializer_list>

namespace zelk::shell {
namespace {

struct ModuleGrants {
    std::string_view module;
    std::initializer_list<std::string_view> commands;
};

// The capability resolved against the catalogue: core defaults, seven extra window
// operations, and the default sets of dialog, opener, process, updater and log.
const std::initializer_list<ModuleGrants> kGranted = {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
             "supports_multiple_windows", "version", "shell_version"}},
    {"dialog", {"message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"log", {"log"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
              "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
              "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
              "set_text", "text"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
              "resolve_directory"}},
    {"process", {"exit", "restart"}},
    {"resources", {"close"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
              "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
              "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position",
                "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top",
                "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable",
                "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize",
                "minimize", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
                "scale_factor", "scene_identifier", "set_title", "start_dragging", "theme", "title",
                "toggle_maximize", "unmaximize"}},
};

// Joins the parts in the form parse_plugin_key splits again: event and listen give
// plugin:event|listen.
std::string key_of(std::string_view module, std::string_view command) {
    return std::string(kPluginPrefix) + std::string(module) + "|" + std::string(command);
}

// One matching pattern is enough, but a grant with an empty pattern list matches no window, and
// neither does one that is not local.
bool grant_matches(const PermissionGrant& g, std::string_view window_label) {
    return g.local && std::any_of(g.window_patterns.begin(), g.window_patterns.end(),
                                  [&](const std::string& p) { return glob_match(p, window_label); });
}

}  // namespace

PermissionTable build_permission_table() {
    PermissionTable table;
    // The pattern has no wildcard, so it matches the label main and no other.
    const PermissionGrant main_only{{"main"}, {}, true, std::nullopt};
    for (const auto& m : kGranted)
        for (auto command : m.commands) table.allowed[key_of(m.module, command)].push_back(main_only);
    // Granted twice by the capability: once by the window default set, once by itself.
    table.allowed[key_of("window", "is_maximized")].push_back(main_only);
    // Each entry is an object with a url key, the shape opener_allows looks for; a bare string
    // would match nothing.
    PluginScope opener;
    for (auto url : {"mailto:*", "tel:*", "http://*", "https://*"}) opener.allow.push_back(Json{{"url", url}});
    table.plugin_scopes["opener"] = std::move(opener);
    return table;
}

// Splits at the first bar, so plugin:a|b|c gives module a and command b|c. An empty module or
// command yields nothing.
std::optional<PluginCall> parse_plugin_key(std::string_view key) {
    if (key.substr(0, kPluginPrefix.size()) != kPluginPrefix) return std::nullopt;
    key.remove_prefix(kPluginPrefix.size());
    auto bar = key.find('|');
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == key.size()) return std::nullopt;
    return PluginCall{std::string(key.substr(0, bar)), std::string(key.substr(bar + 1))};
}

// Denials are searched first, so one matching denial outweighs any number of grants. A key that is
// in neither map, or is granted only to other windows, falls through to the refusal at the end.
Status check_permission(const PermissionTable& table, std::string_view key, std::string_view window_label) {
    std::string k(key);
    if (auto d = table.denied.find(k); d != table.denied.end())
        for (const auto& g : d->second)
            if (grant_matches(g, window_label)) return AppError::message(k + " denied on window " + std::string(window_label));
    if (auto a = table.allowed.find(k); a != table.allowed.end())
        for (const auto& g : a->second)
            if (grant_matches(g, window_label)) return base::ok_status();
    return AppError::message(k + " not allowed on window " + std::string(window_label));
}

// Without an opener scope every URL is refused. Deny entries are tried before allow entries, and
// an entry that is not an object with a string url matches nothing in either list.
bool opener_allows(const PermissionTable& table, std::string_view url) {
    auto it = table.plugin_scopes.find("opener");
    if (it == table.plugin_scopes.end()) return false;
    auto matches = [&](const Json& entry) {
        return entry.is_object() && entry.contains("url") && entry["url"].is_string() &&
               glob_match(entry["url"].get<std::string>(), url);
    };
    if (std::any_of(it->second.deny.begin(), it->second.deny.end(), matches)) return false;
    return std::any_of(it->second.allow.begin(), it->second.allow.end(), matches);
}

// Walks both strings from the left without recursion, remembering only the latest star as the
// place to go back to. The pattern has to cover the whole text, not just a part of it.
bool glob_match(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star takes no characters at first; mark is where its run starts to grow from.
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // On a mismatch the star takes one more character and the rest of the pattern starts
            // again. With *ab against aab, b fails on the second a, mark moves to 1, and ab then
            // matches from there.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars may stand for nothing, so mailto:* accepts a plain mailto: too. Anything else
    // left in the pattern means the text ended too early.
    return p == pattern.size();
}

}  // namespace zelk::shell
