// The welcome dialog in the real window: shown on a first start, finished by the user, stored
// in the catalog, and not shown on the next start.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/json.h"
#include "support/e2e.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

TEST(OnboardingEndToEnd, FirstStartShowsItAndFinishingIsKept) {
    if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
    TempDir tmp;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    const std::map<std::string, std::string> env = private_app_env(tmp.path(), bus.address());
    fs::create_directories(tmp / "windows");
    fs::copy(fs::path(ZELK_TEST_FIXTURES) / "fonts", tmp / "windows" / "Fonts", fs::copy_options::recursive);
    const fs::path data_dir = tmp / "appdata" / "com.zelk.ombrix";
    const std::string welcome = "document.querySelector('[role=\"dialog\"][aria-label=\"Welcome to ZELK\"]')";

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(wd) << error;
    ASSERT_EQ(wait_for(*wd, welcome + "?.querySelector('h2')?.textContent"), "Your fonts are ready");
    // Through the steps to the last one, then "Get started".
    for (int step = 2; step <= 5; ++step) {
        wd->execute("[..." + welcome + ".querySelectorAll('button')].find((b) => b.textContent.trim() === 'Next').click();"
                    " return true;");
        ASSERT_EQ(wait_for(*wd, "document.querySelector('[data-onboarding-step=\"" + std::to_string(step) + "\"]:not([inert])') && true"),
                  true);
    }
    wd->execute("[..." + welcome + ".querySelectorAll('button')].find((b) => b.textContent.trim() === 'Get started').click();"
                " return true;");
    ASSERT_EQ(wait_for(*wd, "!document.querySelector('[data-onboarding]')"), true);
    // The write is on its way once the dialog has gone; the catalog shows when it landed.
    for (int i = 0; i < 100 && invoke_cli(data_dir, "get_setting", {{"key", "onboarding-complete"}}) != "true"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
    wd.reset();
    EXPECT_EQ(invoke_cli(data_dir, "get_setting", {{"key", "onboarding-complete"}}), "true");

    // The next start reads "true" and never opens it.
    auto again = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(again) << error;
    ASSERT_NE(wait_for(*again, "!document.querySelector('[data-splash]') && document.querySelector('[data-font-card]')"), nullptr);
    const Json read = again->execute_async(R"JS(
        const done = arguments[0];
        window.__ZELK__.invoke('get_setting', { key: 'onboarding-complete' }).then(done, (e) => done({ error: String(e) }));
    )JS");
    EXPECT_EQ(read, "true");
    // The dialog's own read went out before the splash left; a few frames later it is still absent.
    const Json shown = again->execute_async(R"JS(
        const done = arguments[0];
        let frames = 10;
        const look = () => (--frames ? requestAnimationFrame(look) : done(!!document.querySelector('[data-onboarding]')));
        look();
    )JS");
    EXPECT_EQ(shown, false);
    again->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
}

}  // namespace
}  // namespace zelk::test
