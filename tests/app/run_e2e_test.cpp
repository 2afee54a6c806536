// Drives the real `zelk` window through WebKitWebDriver. Needs a display and a session bus,
// which `scripts/dev.sh test` provides; skipped without them.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/files.h"
#include "support/process.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"
#include "support/e2e.h"
#include "support/webdriver.h"

namespace zelk::test {
namespace {
using zelk::test::read_all;
namespace fs = std::filesystem;

bool have_program(const char* name) {
    return run_process({"/bin/sh", "-c", std::string("command -v ") + name}).exit_code == 0;
}


std::string js_string(const std::string& s) { return Json(s).dump(); }

// Loads a font URL as a face; "loaded" or the error's name.
std::string font_load_script(const std::string& url) {
    return "const done = arguments[0]; new FontFace('probe', 'url(' + " + js_string(url) +
           " + ')').load().then(() => done('loaded'), (e) => done(e.name));";
}

TEST(ShellEndToEnd, DrivesTheRealWindow) {
    if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a display and a session bus (run through scripts/dev.sh test)";
    if (!have_program("WebKitWebDriver")) GTEST_SKIP() << "WebKitWebDriver is not installed";

    TempDir tmp;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    fs::create_directories(tmp / "windows" / "Fonts");
    std::map<std::string, std::string> env = {
        {"DBUS_SESSION_BUS_ADDRESS", bus.address()}, {"WINDIR", (tmp / "windows").string()},
        {"APPDATA", (tmp / "appdata").string()},     {"LOCALAPPDATA", (tmp / "local").string()},
        {"XDG_CONFIG_HOME", (tmp / "config").string()}, {"XDG_DATA_HOME", (tmp / "data").string()},
        {"XDG_STATE_HOME", (tmp / "state").string()}, {"XDG_CACHE_HOME", (tmp / "cache").string()},
        {"HOME", (tmp / "home").string()},
    };
    // A real font in a folder the asset scope grants ($HOME/.fonts), and one outside it.
    const fs::path system_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(system_font)) GTEST_SKIP() << "no DejaVu font to serve";
    fs::create_directories(tmp / "home" / ".fonts");
    fs::create_directories(tmp / "outside");
    const fs::path inside = tmp / "home" / ".fonts" / "Probe Sans.ttf";
    const fs::path outside = tmp / "outside" / "secret.ttf";
    fs::copy_file(system_font, inside);
    fs::copy_file(system_font, outside);

    // Today's update check counts as done, so nothing leaves the machine.
    const fs::path data_dir = tmp / "appdata" / "com.zelk.ombrix";
    std::time_t now = std::time(nullptr);
    char today[11] = {};
    std::strftime(today, sizeof today, "%Y-%m-%d", std::gmtime(&now));
    const std::string seeded = Json{{"input", {{"key", "update-checked-at"}, {"value", today}}}}.dump();
    auto seed = run_process({ZELK_CLI_PATH, "--data-dir", data_dir.string(), "invoke", "set_setting", seeded}, env);
    ASSERT_EQ(seed.exit_code, 0) << seed.err;

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(wd) << error;

    // The frame comes up: the Library is shown, the splash leaves, the bridge answers.
    Json frame = wait_for_script(*wd, "return document.title === 'ZELK — Library' && document.querySelector('nav') &&"
                               " !document.querySelector('[data-splash]') ? document.title : null;");
    EXPECT_EQ(frame, "ZELK — Library");
    EXPECT_EQ(wd->execute_async("const done = arguments[0]; window.__ZELK__.invoke('ping').then(done, done);"),
              "zelk-live-ok");
    EXPECT_EQ(wd->execute("return [...document.querySelectorAll('header button')].map((b) => b.ariaLabel).slice(2);"),
              Json::array({"Minimize", "Maximize", "Close"}));

    // Start-up opened the catalog in the application-data folder before the window showed.
    EXPECT_TRUE(fs::exists(tmp / "appdata" / "com.zelk.ombrix" / "zelk.db"));
    EXPECT_EQ(wd->execute_async("const done = arguments[0]; window.__ZELK__.invoke('get_log_path').then(done, done);"),
              (tmp / "appdata" / "com.zelk.ombrix").string());

    // A rejected command reaches the page as its error text; so does a refused shell call.
    Json rejected = wd->execute_async(
        "const done = arguments[0]; window.__ZELK__.invoke('no_such_command', {})"
        ".then((v) => done(['resolved', v]), (e) => done([typeof e, e]));");
    EXPECT_EQ(rejected, Json::array({"string", "Command no_such_command not found"}));
    Json refused = wd->execute_async(
        "const done = arguments[0]; window.__ZELK__.invoke('plugin:window|show')"
        ".then((v) => done(['resolved', v]), (e) => done([typeof e, e]));");
    EXPECT_EQ(refused, Json::array({"string", "plugin:window|show not allowed on window main"}));
    EXPECT_EQ(wd->execute_async("const done = arguments[0]; window.__ZELK__.invoke('plugin:app|version').then(done);"),
              "1.1.0");
    Json update_check = wd->execute_async(
        "const done = arguments[0]; window.__ZELK__.invoke('plugin:updater|check')"
        ".then((v) => done(['resolved', v]), (e) => done([typeof e, e]));");
    EXPECT_EQ(update_check, Json::array({"string", "updates are off in automated sessions"}));

    // Commands run off the main thread; every call still gets exactly its own reply.
    Json many = wd->execute_async(R"JS(
        const done = arguments[0];
        const calls = [];
        for (let i = 0; i < 40; i++)
          calls.push(window.__ZELK__.invoke(i % 2 ? 'ping' : 'nope_' + i).then((v) => v, (e) => e));
        Promise.all(calls).then(done);
    )JS");
    ASSERT_TRUE(many.is_array() && many.size() == 40) << many.dump();
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(many[i], i % 2 ? Json("zelk-live-ok") : Json("Command nope_" + std::to_string(i) + " not found"));

    // The document's policy carries its inline scripts' hashes, in their order, and a fresh style
    // nonce each time.
    Json csp = wd->execute_async(R"JS(
        const done = arguments[0];
        const hashes = [];
        for (const script of document.querySelectorAll('script:not([src])')) {
          const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(script.textContent));
          hashes.push("'sha256-" + btoa(String.fromCharCode(...new Uint8Array(digest))) + "'");
        }
        const hash = hashes.join(' ');
        const a = (await fetch('/index.html')).headers.get('content-security-policy');
        const b = (await fetch('/')).headers.get('content-security-policy');
        done({ hash, a, b });
    )JS");
    ASSERT_TRUE(csp.is_object()) << csp.dump();
    const std::string a = csp.value("a", ""), b = csp.value("b", ""), hash = csp.value("hash", "");
    auto script_src = a.substr(a.find("script-src"));
    script_src = script_src.substr(0, script_src.find(';'));
    EXPECT_FALSE(hash.empty());
    EXPECT_TRUE(script_src.starts_with("script-src 'self' " + hash)) << script_src;
    auto nonce_of = [](const std::string& policy) {
        auto p = policy.find("'nonce-");
        return p == std::string::npos ? std::string() : policy.substr(p, policy.find('\'', p + 1) - p + 1);
    };
    EXPECT_FALSE(nonce_of(a).empty()) << a;
    EXPECT_NE(nonce_of(a), nonce_of(b));

    // Asset URLs: a granted file loads as a font; outside the scope or with ".." it is refused.
    EXPECT_EQ(wd->execute_async(font_load_script(asset_url(inside.string()))), "loaded");
    EXPECT_EQ(wd->execute_async(font_load_script(asset_url(outside.string()))), "NetworkError");
    const std::string dotdot = asset_url((tmp / "home" / ".fonts").string()) + "%2F..%2F..%2Foutside%2Fsecret.ttf";
    EXPECT_EQ(wd->execute_async(font_load_script(dotdot)), "NetworkError");
    std::string log = read_all(tmp / "local" / "com.zelk.ombrix" / "logs" / "ZELK.log");
    EXPECT_NE(log.find("asset protocol not configured to allow the path: " + outside.string()), std::string::npos)
        << log;

    // Keep a picture of the window for the CI artifacts, once the page has painted its content.
    wd->execute_async(R"JS(
        const done = arguments[0];
        const painted = () => performance.getEntriesByName('first-contentful-paint').length > 0;
        const frames = (n) => (n ? requestAnimationFrame(() => frames(n - 1)) : done(null));
        const wait = () => (painted() ? frames(2) : setTimeout(wait, 20));
        wait();
    )JS");
    std::string png = wd->screenshot_png();
    EXPECT_EQ(png.substr(1, 3), "PNG");
    fs::path shot = fs::path(ZELK_APP_PATH).parent_path() / "artifacts" / "main-window.png";
    fs::create_directories(shot.parent_path());
    std::ofstream(shot, std::ios::binary) << png;

    // A second launch hands its font argument to the running window and ends.
    const std::string font_arg = (tmp / "dropped" / "Hand Over.TTF").string();
    auto second = run_process({ZELK_APP_PATH, "--unknown", font_arg, "/x/other.otf"}, env);
    EXPECT_EQ(second.exit_code, 0) << second.err;
    Json delivered = wait_for_script(*wd, "const t = [...document.querySelectorAll('[data-sonner-toast]')]"
                                   ".map((e) => e.textContent).find((t) => t.includes('Opened font'));"
                                   "return t || null;");
    EXPECT_NE(delivered.get<std::string>().find("Hand Over.TTF"), std::string::npos) << delivered.dump();

    // Closing from the title bar goes through the close handler and remembers the window.
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
    const fs::path state_file = tmp / "config" / "com.zelk.ombrix" / ".window-state.json";
    for (int i = 0; i < 300 && !fs::exists(state_file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Json saved = Json::parse(read_all(state_file), nullptr, false);
    ASSERT_TRUE(saved.contains("main")) << saved.dump();
    EXPECT_EQ(saved["main"]["width"], 1440);
    EXPECT_EQ(saved["main"]["height"], 900);
    EXPECT_EQ(saved["main"]["maximized"], false);
}

}  // namespace
}  // namespace zelk::test
