#include "shell/permissions.h"

#include <gtest/gtest.h>

namespace zelk::shell {
namespace {

TEST(Permissions, TableHasTheResolvedGrants) {
    auto t = build_permission_table();
    EXPECT_EQ(t.allowed.size(), 111u);
    size_t grants = 0;
    for (const auto& [key, list] : t.allowed) grants += list.size();
    EXPECT_EQ(grants, 112u);
    EXPECT_EQ(t.allowed.at("plugin:window|is_maximized").size(), 2u);
    EXPECT_TRUE(t.denied.empty());
    EXPECT_TRUE(t.command_scopes.empty());
    ASSERT_EQ(t.plugin_scopes.size(), 1u);
    EXPECT_EQ(t.plugin_scopes.at("opener").allow.size(), 4u);
}

TEST(Permissions, ChecksKeysAgainstTheCallingWindow) {
    auto t = build_permission_table();
    struct Case {
        const char* key;
        const char* window;
        bool allowed;
    } cases[] = {
        {"plugin:window|minimize", "main", true},
        {"plugin:window|toggle_maximize", "main", true},
        {"plugin:window|close", "main", true},
        {"plugin:window|is_maximized", "main", true},
        {"plugin:window|start_dragging", "main", true},
        {"plugin:window|internal_toggle_maximize", "main", true},
        {"plugin:event|listen", "main", true},
        {"plugin:event|unlisten", "main", true},
        {"plugin:dialog|open", "main", true},
        {"plugin:dialog|save", "main", true},
        {"plugin:dialog|message", "main", true},
        {"plugin:opener|open_url", "main", true},
        {"plugin:opener|reveal_item_in_dir", "main", true},
        {"plugin:process|restart", "main", true},
        {"plugin:app|version", "main", true},
        {"plugin:updater|check", "main", true},
        {"plugin:window|show", "main", false},
        {"plugin:window|hide", "main", false},
        {"plugin:window|set_focus", "main", false},
        {"plugin:window|set_size", "main", false},
        {"plugin:window|set_fullscreen", "main", false},
        {"plugin:window|unminimize", "main", false},
        {"plugin:opener|open_path", "main", false},
        {"plugin:window-state|save_window_state", "main", false},
        {"plugin:window-state|restore_state", "main", false},
        {"plugin:app|default_window_icon", "main", false},
        {"plugin:window|minimize", "other", false},
        {"plugin:window|is_maximized", "main2", false},
        {"ping", "main", false},
    };
    for (const auto& c : cases) {
        auto s = check_permission(t, c.key, c.window);
        EXPECT_EQ(s.ok(), c.allowed) << c.key << " from " << c.window;
        if (!s.ok()) {
            EXPECT_NE(s.error().display().find(c.key), std::string::npos);
        }
    }
}

TEST(Permissions, OpenerUrlScope) {
    auto t = build_permission_table();
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.com/x", true}, {"http://example.com", true}, {"mailto:a@b.c", true},
        {"tel:+123", true},              {"file:///etc/passwd", false}, {"ftp://x", false},
        {"javascript:alert(1)", false},  {"HTTPS://x", false},          {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(opener_allows(t, c.url), c.allowed) << c.url;
}

TEST(Permissions, PluginKeys) {
    auto call = parse_plugin_key("plugin:window|minimize");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->module, "window");
    EXPECT_EQ(call->command, "minimize");
    for (auto bad : {"window|minimize", "plugin:window", "plugin:|x", "plugin:window|", "ping"})
        EXPECT_FALSE(parse_plugin_key(bad)) << bad;
}

TEST(Permissions, GlobMatch) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"main", "main", true}, {"main", "main2", false}, {"m*", "main", true},  {"*", "", true},
        {"m?in", "main", true}, {"http://*", "http://a", true}, {"http://*", "https://a", false},
        {"*a*b", "xxaxxb", true}, {"*a*b", "xxaxxbc", false}, {"", "", true}, {"", "a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

}  // namespace
}  // namespace zelk::shell
