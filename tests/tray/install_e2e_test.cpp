// The tray of the real `zelk` window, read and clicked the way a tray host does: through the
// menu the indicator exports on the session bus. Needs a display and a session bus, which
// `scripts/dev.sh test` provides; skipped without them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <glib.h>

#include "support/process.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"
#include "support/tiny_font.h"
#include "support/webdriver.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

// Layout requests and click events both go to this object, which sits one level below the item
// whose Title is read.
constexpr const char* kMenuPath = "/org/ayatana/NotificationItem/zelk_tray/Menu";

// One entry of the exported menu, copied out of the D-Bus reply. The defaults stand for properties
// the reply leaves out, so an entry without "enabled" counts as enabled.
struct MenuNode {
    int id = 0;
    std::string label;
    bool enabled = true;
    std::vector<MenuNode> children;
};

MenuNode read_node(GVariant* node) {
    MenuNode out;
    GVariant* props = nullptr;
    GVariant* children = nullptr;
    // The '@' forms hand out new references to the property dictionary and the child array, which
    // are released at the end. The label is fetched with "&s", a pointer into props, so it has to
    // be copied into the string before props is released.
    g_variant_get(node, "(i@a{sv}@av)", &out.id, &props, &children);
    if (const gchar* label = nullptr; g_variant_lookup(props, "label", "&s", &label)) out.label = label;
    if (gboolean enabled = TRUE; g_variant_lookup(props, "enabled", "b", &enabled)) out.enabled = enabled;
    // Each child is wrapped in a variant, so it takes two steps to reach the node, and each step
    // returns a reference of its own. Both can be dropped after the recursive call because a
    // MenuNode holds only copies.
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        out.children.push_back(read_node(child));
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(props);
    g_variant_unref(children);
    return out;
}

// Talks to the program by running gdbus once per call. The environment given here carries the bus
// address, so it must be the one the program was started with.
class TrayBus {
public:
    explicit TrayBus(std::map<std::string, std::string> env) : env_(std::move(env)) {}

    ProcessResult call(const std::string& path, const std::string& method, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"/usr/bin/gdbus", "call",    "--session",     "--dest", "com.zelk.ombrix",
                                         "--object-path",  path,      "--method",      method};
        argv.push_back("--");  // arguments such as -1 are not options
        argv.insert(argv.end(), args.begin(), args.end());
        return run_process(argv, env_);
    }
    // The whole exported menu, or nothing when it cannot be read.
    std::optional<MenuNode> layout() {
        // Asks for the tree from the root item 0, at unlimited depth (-1), with an empty list of
        // property names, which means all properties.
        auto r = call(kMenuPath, "com.canonical.dbusmenu.GetLayout", {"0", "-1", "[]"});
        if (r.exit_code != 0) return std::nullopt;
        // gdbus prints the reply as text. Parsing it with the full type settles what the text
        // leaves open, such as the type of an empty array. Child 0 is the layout revision and
        // child 1 the root node.
        GVariant* reply = g_variant_parse(G_VARIANT_TYPE("(u(ia{sv}av))"), r.out.c_str(), nullptr, nullptr, nullptr);
        if (!reply) return std::nullopt;
        GVariant* root = g_variant_get_child_value(reply, 1);
        MenuNode menu = read_node(root);
        g_variant_unref(root);
        g_variant_unref(reply);
        return menu;
    }

private:
    std::map<std::string, std::string> env_;
};

// Searches depth first for an exact label. The result points into the given tree, so it is valid
// only until that menu is replaced or destroyed.
const MenuNode* find(const MenuNode& node, const std::string& label) {
    if (node.label == label) return &node;
    for (const auto& child : node.children)
        if (auto* found = find(child, label)) return found;
    return nullptr;
}

// Polls for a bounded while until `done` holds.
bool eventually(const std::function<bool()>& done) {
    // 200 tries with 50 ms between them wait about 10 seconds, plus the time the checks themselves
    // take.
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(TrayEndToEnd, MenuOnTheBusFollowsActivationsAndDeactivatesAll) {
    if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a display and a session bus (run through scripts/dev.sh test)";
    if (run_process({"/bin/sh", "-c", "command -v WebKitWebDriver"}).exit_code != 0)
        GTEST_SKIP() << "WebKitWebDriver is not installed";

    TempDir tmp;
    // With a bus of its own, the fixed name com.zelk.ombrix cannot clash with a copy of the
    // program running on the user's session bus.
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    for (const char* leaf : {"windows/Fonts", "runtime", "home", "data", "config", "cache", "state"})
        fs::create_directories(tmp / leaf);
    fs::permissions(tmp / "runtime", fs::perms::owner_all);
    // The first start indexes the system font folder, which holds just this font.
    ASSERT_TRUE(make_tiny_font(tmp / "windows/Fonts/ZelkTrayLive.ttf", "ZelkTrayLive", "Bold"));
    // Points the program's folders into the temporary directory. WINDIR matters most: its Fonts
    // folder is where the test font was placed, so the font list has one known entry.
    const std::map<std::string, std::string> env = {
        {"DBUS_SESSION_BUS_ADDRESS", bus.address()},      {"WINDIR", (tmp / "windows").string()},
        {"APPDATA", (tmp / "appdata").string()},          {"LOCALAPPDATA", (tmp / "local").string()},
        {"XDG_CONFIG_HOME", (tmp / "config").string()},   {"XDG_DATA_HOME", (tmp / "data").string()},
        {"XDG_STATE_HOME", (tmp / "state").string()},     {"XDG_CACHE_HOME", (tmp / "cache").string()},
        {"XDG_RUNTIME_DIR", (tmp / "runtime").string()}, {"HOME", (tmp / "home").string()},
    };

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(wd) << error;
    TrayBus tray(env);

    // Installed at start-up: the icon's picture in the runtime folder, its title, the fixed menu.
    EXPECT_TRUE(fs::exists(tmp / "runtime/com.zelk.ombrix/tray/zelk-tray.png"));
    auto title = tray.call("/org/ayatana/NotificationItem/zelk_tray", "org.freedesktop.DBus.Properties.Get",
                           {"org.kde.StatusNotifierItem", "Title"});
    // gdbus prints a property reply as a one-element tuple holding a variant, hence the angle
    // brackets, the comma before the closing parenthesis and the newline.
    EXPECT_EQ(title.out, "(<'ZELK \u2014 Ombrix'>,)\n") << title.err;
    std::optional<MenuNode> menu;
    // The lambda stores each reading in menu, so after success menu holds the very layout that met
    // the condition. Finding the quit entry first also means that the missing submenu below is not
    // just an unread menu.
    ASSERT_TRUE(eventually([&] { return (menu = tray.layout()) && find(*menu, "Quit ZELK"); }));
    EXPECT_EQ(find(*menu, "Active fonts"), nullptr);

    // execute_async ends when the page calls arguments[0]. A rejected promise is passed on as an
    // object with an error field, so it fails the array check and its text appears in the message.
    Json activated = wd->execute_async(R"JS(
        const done = arguments[0];
        (async () => {
          const fonts = await window.__ZELK__.invoke('list_fonts', {});
          await window.__ZELK__.invoke('activate_font', { id: fonts[0].id, scope: 'temporary' });
          return window.__ZELK__.invoke('list_active_fonts');
        })().then(done, (e) => done({ error: String(e) }));
    )JS");
    ASSERT_TRUE(activated.is_array() && activated.size() == 1) << activated.dump();
    EXPECT_TRUE(fc_lists_family(env, "ZelkTrayLive"));

    ASSERT_TRUE(eventually([&] { return (menu = tray.layout()) && find(*menu, "ZelkTrayLive \u00B7 Bold"); }))
        << "the activated font never reached the tray menu";
    // This pointer and the one to the deactivate entry below lead into menu, so both must be used
    // before the next layout reading replaces it.
    const MenuNode* fonts = find(*menu, "Active fonts");
    ASSERT_NE(fonts, nullptr);
    ASSERT_EQ(fonts->children.size(), 1u);
    EXPECT_EQ(fonts->children[0].label, "ZelkTrayLive \u00B7 Bold");

    // The tray host reports a click on "Deactivate all fonts".
    const MenuNode* all = find(*menu, "Deactivate all fonts");
    ASSERT_NE(all, nullptr);
    // The arguments are the item's id, the event name, a variant with event data and a timestamp.
    // The id comes from the layout just read, since ids are given out by the exporter.
    auto clicked = tray.call(kMenuPath, "com.canonical.dbusmenu.Event",
                             {std::to_string(all->id), "clicked", "<int32 0>", "0"});
    EXPECT_EQ(clicked.exit_code, 0) << clicked.err;
    // The effect is polled for, as a successful reply to the event does not by itself show that
    // the font has been unloaded.
    EXPECT_TRUE(eventually([&] { return !fc_lists_family(env, "ZelkTrayLive"); }));
    EXPECT_EQ(wd->execute_async("const done = arguments[0]; window.__ZELK__.invoke('list_active_fonts').then(done, done);"),
              Json::array());
    EXPECT_TRUE(eventually([&] { return (menu = tray.layout()) && !find(*menu, "Active fonts"); }));
}

}  // namespace
}  // namespace zelk::test
