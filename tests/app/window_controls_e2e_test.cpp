// The title bar's window controls on the real window, under a window manager: the buttons are
// pressed and the brand dragged with the X pointer, as a user would.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/managed_display.h"
#include "support/png_picture.h"
#include "support/process.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"
#include "support/e2e.h"
#include "support/webdriver.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

bool have_programs() {
    return run_process({"/bin/sh", "-c",
                        "for p in WebKitWebDriver Xvfb openbox xdotool xprop; do command -v $p || exit 1; done"})
               .exit_code == 0;
}

struct Point {
    int x = 0, y = 0;
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class ManagedWindow {
public:
    ManagedWindow(const ManagedDisplay& display, WebDriverSession& wd, std::string id)
        : display_(display), wd_(wd), id_(std::move(id)) {}

    Geometry geometry() const {
        Geometry g;
        std::istringstream lines(display_.run({"/usr/bin/xdotool", "getwindowgeometry", "--shell", id_}).out);
        for (std::string line; std::getline(lines, line);) {
            auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            int v = std::atoi(line.c_str() + eq + 1);
            auto key = line.substr(0, eq);
            if (key == "X") g.x = v;
            else if (key == "Y") g.y = v;
            else if (key == "WIDTH") g.width = v;
            else if (key == "HEIGHT") g.height = v;
        }
        return g;
    }

    // The screen point at the centre of the page element `selector`; the web view sits centred
    // in the window, inside the resize border while the window is not maximised.
    Point centre_of(const std::string& selector) const {
        Json r = wd_.execute("const r = document.querySelector(" + Json(selector).dump() +
                             ").getBoundingClientRect();"
                             "return [r.x + r.width / 2, r.y + r.height / 2, innerWidth, innerHeight];");
        Geometry g = geometry();
        return {g.x + (g.width - r[2].get<int>()) / 2 + static_cast<int>(r[0].get<double>()),
                g.y + (g.height - r[3].get<int>()) / 2 + static_cast<int>(r[1].get<double>())};
    }

    void pointer(const std::vector<std::string>& actions) const {
        std::vector<std::string> argv = {"/usr/bin/xdotool"};
        argv.insert(argv.end(), actions.begin(), actions.end());
        display_.run(argv);
    }
    void click(const std::string& selector) const {
        Point p = centre_of(selector);
        pointer({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"});
    }
    void double_click(const std::string& selector) const {
        Point p = centre_of(selector);
        pointer({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "--repeat", "2", "--delay", "80", "1"});
    }

    std::string property(const std::string& name) const {
        return display_.run({"/usr/bin/xprop", "-id", id_, name}).out;
    }

private:
    const ManagedDisplay& display_;
    WebDriverSession& wd_;
    std::string id_;
};


template <typename Pred>
bool eventually(Pred pred) {
    for (int i = 0; i < 300; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

const char* kMiddleButton = "header [data-zelk-drag-region=\"false\"] button:nth-of-type(4)";
const char* kBrandTile = "header [data-zelk-drag-region] > [data-zelk-drag-region]:first-child";

std::string middle_label(WebDriverSession& wd) {
    return wd.execute(std::string("return document.querySelector('") + kMiddleButton + "').ariaLabel;")
        .get<std::string>();
}

std::string wait_for_label(WebDriverSession& wd, const std::string& label) {
    eventually([&] { return middle_label(wd) == label; });
    return middle_label(wd);
}

bool maximized(const ManagedWindow& w) {
    auto state = w.property("_NET_WM_STATE");
    return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
           state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
}

TEST(WindowControlsEndToEnd, ButtonsAndTheBrandDriveAManagedWindow) {
    if (!have_programs()) GTEST_SKIP() << "needs WebKitWebDriver, Xvfb, openbox, xdotool and xprop (scripts/setup.sh)";
    ManagedDisplay display;
    ASSERT_TRUE(display.ok()) << "no managed display came up";
    TempDir tmp;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    std::map<std::string, std::string> env = {
        {"DISPLAY", display.name()},
        {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
        {"WINDIR", (tmp / "windows").string()},
        {"APPDATA", (tmp / "appdata").string()},
        {"LOCALAPPDATA", (tmp / "local").string()},
        {"XDG_CONFIG_HOME", (tmp / "config").string()},
        {"XDG_DATA_HOME", (tmp / "data").string()},
        {"XDG_STATE_HOME", (tmp / "state").string()},
        {"XDG_CACHE_HOME", (tmp / "cache").string()},
        {"HOME", (tmp / "home").string()},
    };
    fs::create_directories(tmp / "windows" / "Fonts");
    // Today's update check counts as done, so nothing leaves the machine.
    std::time_t now = std::time(nullptr);
    char today[11] = {};
    std::strftime(today, sizeof today, "%Y-%m-%d", std::gmtime(&now));
    const auto data_dir = tmp / "appdata" / "com.zelk.ombrix";
    const std::string seeded = Json{{"input", {{"key", "update-checked-at"}, {"value", today}}}}.dump();
    auto seed = run_process({ZELK_CLI_PATH, "--data-dir", data_dir.string(), "invoke", "set_setting", seeded}, env);
    ASSERT_EQ(seed.exit_code, 0) << seed.err;
    // The welcome dialog would take the pointer presses; it was seen on an earlier start.
    const std::string welcomed = Json{{"input", {{"key", "onboarding-complete"}, {"value", "true"}}}}.dump();
    auto seen = run_process({ZELK_CLI_PATH, "--data-dir", data_dir.string(), "invoke", "set_setting", welcomed}, env);
    ASSERT_EQ(seen.exit_code, 0) << seen.err;

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(wd) << error;
    ASSERT_EQ(wait_for_script(*wd, "return document.title === 'ZELK — Library' && !document.querySelector('[data-splash]')"
                            " ? document.title : null;"),
              "ZELK — Library");
    auto found = display.run({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^ZELK"});
    std::string id = found.out.substr(0, found.out.find('\n'));
    ASSERT_FALSE(id.empty()) << found.err;
    ManagedWindow window(display, *wd, id);
    const Geometry start = window.geometry();
    ASSERT_EQ(middle_label(*wd), "Maximize");

    // A press on the brand tile moves the window with the pointer. The window follows once the
    // manager has taken the pointer; a one-pixel wiggle shows when that has happened.
    Point grip = window.centre_of(kBrandTile);
    window.pointer({"mousemove", std::to_string(grip.x), std::to_string(grip.y), "mousedown", "1"});
    int wiggle = 0;
    bool taken = eventually([&] {
        wiggle ^= 1;
        window.pointer({"mousemove", std::to_string(grip.x + wiggle), std::to_string(grip.y + wiggle)});
        Geometry g = window.geometry();
        return g.x != start.x || g.y != start.y;
    });
    for (int step = 1; step <= 10; ++step)
        window.pointer({"mousemove", std::to_string(grip.x - 6 * step), std::to_string(grip.y - 4 * step)});
    window.pointer({"mouseup", "1"});
    ASSERT_TRUE(taken) << "the window never followed the pointer";
    Geometry moved = window.geometry();
    EXPECT_NEAR(moved.x - start.x, -60, 1);
    EXPECT_NEAR(moved.y - start.y, -40, 1);
    EXPECT_EQ(moved.width, start.width);

    // A double press on the brand maximises through the shell alone: only the resize event
    // tells the title bar, which then reads the state again. The press of the first click,
    // released at once, must not leave the manager holding the pointer.
    window.double_click(kBrandTile);
    ASSERT_EQ(wait_for_label(*wd, "Restore"), "Restore");
    EXPECT_TRUE(maximized(window));
    window.click(kMiddleButton);
    EXPECT_EQ(wait_for_label(*wd, "Maximize"), "Maximize");
    EXPECT_FALSE(maximized(window));

    // The buttons stay clickable inside the title bar.
    window.click(kMiddleButton);
    EXPECT_EQ(wait_for_label(*wd, "Restore"), "Restore");
    EXPECT_TRUE(maximized(window));
    EXPECT_EQ(window.geometry().width, 1600);
    // The picture waits until the new size has been painted out to the far corner.
    std::string png;
    eventually([&] {
        png = wd->screenshot_png();
        auto picture = decode_png({png.begin(), png.end()});
        return picture && picture->width == 1600 && picture->height == 1000 &&
               picture->rgb(1599, 999) != std::array<int, 3>{0, 0, 0};
    });
    EXPECT_EQ(png.substr(1, 3), "PNG");
    fs::path shot = fs::path(ZELK_APP_PATH).parent_path() / "artifacts" / "main-window-maximized.png";
    fs::create_directories(shot.parent_path());
    std::ofstream(shot, std::ios::binary) << png;
    window.click(kMiddleButton);
    EXPECT_EQ(wait_for_label(*wd, "Maximize"), "Maximize");
    EXPECT_FALSE(maximized(window));
    EXPECT_EQ(window.geometry().width, start.width);

    // Minimize hands the window to the manager as an icon; the shell reports it minimised.
    window.click("header button[aria-label=\"Minimize\"]");
    EXPECT_TRUE(eventually([&] { return window.property("WM_STATE").find("Iconic") != std::string::npos; }));
    EXPECT_EQ(wd->execute_async("const done = arguments[0];"
                                "window.__ZELK__.invoke('plugin:window|is_minimized').then(done, done);"),
              true);
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
}

}  // namespace
}  // namespace zelk::test
