// The first start of the real app on a fresh profile, and a start over a damaged catalog.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "base/json.h"
#include "db/db.h"
#include "support/managed_display.h"
#include "support/process.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"
#include "support/e2e.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

struct StartupEnv {
    TempDir tmp;
    PrivateSessionBus bus;
    std::map<std::string, std::string> env;

    StartupEnv() {
        env = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
               {"APPDATA", (tmp / "appdata").string()},
               {"LOCALAPPDATA", (tmp / "local").string()},
               {"WINDIR", (tmp / "windows").string()},
               {"XDG_CONFIG_HOME", (tmp / "config").string()},
               {"XDG_DATA_HOME", (tmp / "data").string()},
               {"XDG_STATE_HOME", (tmp / "state").string()},
               {"XDG_CACHE_HOME", (tmp / "cache").string()},
               {"XDG_RUNTIME_DIR", (tmp / "runtime").string()},
               {"HOME", (tmp / "home").string()}};
        fs::create_directories(tmp / "windows" / "Fonts" / "more");
        fs::create_directories(tmp / "runtime");
        fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / "static.ttf", tmp / "windows" / "Fonts" / "static.ttf");
        fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / "cubic.otf",
                      tmp / "windows" / "Fonts" / "more" / "Cubic Face.otf");
    }
    fs::path data_dir() const { return tmp / "appdata" / "com.zelk.ombrix"; }
};

// Waits for the page's frame to come up, then asks the bridge for its ping reply.
Json wait_for_ping(WebDriverSession& wd) {
    for (int i = 0; i < 300; ++i) {
        Json v = wd.execute("return document.querySelector('nav[aria-label=\"Views\"]') ? true : null;");
        if (v == true)
            return wd.execute_async("const done = arguments[0]; window.__ZELK__.invoke('ping').then(done, done);");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

std::vector<std::string> column(db::Db& db, const std::string& sql) {
    auto guard = db.conn();
    auto st = guard->prepare(sql).value();
    std::vector<std::string> out;
    while (st.step().value()) out.push_back(st.column_text(0));
    return out;
}

TEST(StartupEndToEnd, FirstStartIndexesTheSystemFontFolderBeforeTheWindowShows) {
    if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
    StartupEnv s;
    ASSERT_TRUE(s.bus.ok());
    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, s.env, error);
    ASSERT_TRUE(wd) << error;
    ASSERT_EQ(wait_for_ping(*wd), "zelk-live-ok");

    // Indexing runs inside start-up, so the rows are there by the time the page answers.
    auto db = db::Db::open(s.data_dir() / "zelk.db");
    ASSERT_TRUE(db.ok()) << db.error().display();
    EXPECT_EQ(column(*db.value(), "SELECT path || '|' || recursive FROM sources"),
              std::vector<std::string>{(s.tmp / "windows" / "Fonts").string() + "|1"});
    auto paths = column(*db.value(), "SELECT path FROM fonts ORDER BY path");
    EXPECT_EQ(paths, (std::vector<std::string>{(s.tmp / "windows" / "Fonts" / "more" / "Cubic Face.otf").string(),
                                               (s.tmp / "windows" / "Fonts" / "static.ttf").string()}));

    // The page can load a catalog font through the asset protocol: the source folder was granted.
    const std::string script = "const done = arguments[0]; new FontFace('probe', 'url(' + " +
                               Json(asset_url((s.tmp / "windows" / "Fonts" / "more" / "Cubic Face.otf").string())).dump() +
                               " + ')').load().then(() => done('loaded'), (e) => done(e.name));";
    EXPECT_EQ(wd->execute_async(script), "loaded");
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
}

TEST(StartupEndToEnd, AGarbageCatalogIsMovedAsideAndTheAppStarts) {
    if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
    StartupEnv s;
    ASSERT_TRUE(s.bus.ok());
    fs::create_directories(s.data_dir());
    std::ofstream(s.data_dir() / "zelk.db", std::ios::binary) << std::string(4096, '\x13') << "not a catalog";
    std::ofstream(s.data_dir() / "zelk.db-wal") << "stale";
    std::ofstream(s.data_dir() / "zelk.db-shm") << "stale";

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, s.env, error);
    ASSERT_TRUE(wd) << error;
    ASSERT_EQ(wait_for_ping(*wd), "zelk-live-ok");

    std::vector<fs::path> backups;
    for (const auto& e : fs::directory_iterator(s.data_dir()))
        if (e.path().filename().string().rfind("zelk.db.bak.", 0) == 0) backups.push_back(e.path());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(fs::file_size(backups[0]), 4096u + 13u);
    // Its companions go with it under the same suffix, never deleted.
    const std::string suffix = backups[0].filename().string().substr(std::string("zelk.db").size());
    for (const char* companion : {"zelk.db-wal", "zelk.db-shm"})
        EXPECT_EQ(fs::file_size(s.data_dir() / (companion + suffix)), 5u) << companion;
    auto db = db::Db::open(s.data_dir() / "zelk.db");
    ASSERT_TRUE(db.ok()) << db.error().display();
    EXPECT_EQ(column(*db.value(), "SELECT COUNT(*) FROM fonts"), std::vector<std::string>{"2"});
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
}

}  // namespace
}  // namespace zelk::test

namespace zelk::test {
namespace {

// Started from a menu nobody reads stderr: the reason shows in a window of its own, and closing
// it ends the program with its own status, no panic and no backtrace.
TEST(StartupEndToEnd, AnUnusableDataFolderShowsTheReasonInAWindowAndExits) {
    if (run_process({"/bin/sh", "-c", "for p in Xvfb openbox xdotool; do command -v $p || exit 1; done"}).exit_code != 0)
        GTEST_SKIP() << "needs Xvfb, openbox and xdotool (scripts/setup.sh)";
    // A display of its own: typed keys go to whatever window has the focus, and on the shared
    // display that may be another test's window.
    ManagedDisplay display;
    ASSERT_TRUE(display.ok());
    StartupEnv s;
    ASSERT_TRUE(s.bus.ok());
    s.env["DISPLAY"] = display.name();
    // A plain file where the application-data folder belongs: no catalog can be opened or made.
    fs::create_directories(s.data_dir().parent_path());
    std::ofstream(s.data_dir()) << "not a folder";

    // Closes the message window once it shows; the program waits for that. A window just mapped
    // may not take the focus yet, so Escape is typed again until the program has ended.
    std::atomic<bool> shown = false;
    std::atomic<bool> ended = false;
    std::thread closer([&] {
        for (int i = 0; i < 600 && !ended; ++i) {
            auto found = display.run({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^ZELK$"});
            std::string id = found.out.substr(0, found.out.find('\n'));
            if (found.exit_code == 0 && !id.empty()) {
                shown = true;
                // Bounded: a window that never takes the focus must not stall the typing.
                display.run({"/usr/bin/timeout", "5", "/usr/bin/xdotool", "windowactivate", "--sync", id});
                // A key sent to a window is a synthetic event GTK ignores; a typed one reaches the focus.
                display.run({"/usr/bin/xdotool", "key", "Escape"});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    // A message nobody can close fails the test instead of hanging it.
    auto r = run_process({"/usr/bin/timeout", "120", ZELK_APP_PATH}, s.env);
    ended = true;
    closer.join();
    EXPECT_TRUE(shown);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const std::string cause = "ZELK could not open its catalog database in " + s.data_dir().string() +
                              ": database error: unable to open database file (Not a directory)";
    EXPECT_NE(r.err.find("ZELK cannot start: " + cause), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("panicked"), std::string::npos) << r.err;
    std::ifstream log_file(s.tmp / "local" / "com.zelk.ombrix" / "logs" / "ZELK.log");
    std::string log((std::istreambuf_iterator<char>(log_file)), {});
    EXPECT_NE(log.find("[ERROR] catalog database open failed: "), std::string::npos) << log;
    EXPECT_NE(log.find("[ERROR] ZELK cannot start: " + cause), std::string::npos) << log;
    EXPECT_EQ(log.find("PANIC"), std::string::npos) << log;
    // The file standing in the folder's place is left alone.
    std::ifstream kept(s.data_dir());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not a folder");
}

}  // namespace
}  // namespace zelk::test
