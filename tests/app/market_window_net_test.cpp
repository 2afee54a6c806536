// The Market in the real window, with only loopback reachable: a wishlist key stored through
// zelk-cli beforehand is counted by the heart switch and shows its card, and the status bar
// names the vault folder the native side answers.
#include <gtest/gtest.h>

#include "base/json.h"
#include "support/e2e.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

TEST(MarketWindow, WishlistAndVaultFromTheNativeSide) {
    if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
    TempDir tmp;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    const std::map<std::string, std::string> env = {
        {"DBUS_SESSION_BUS_ADDRESS", bus.address()}, {"APPDATA", (tmp / "appdata").string()},
        {"LOCALAPPDATA", (tmp / "local").string()},   {"WINDIR", (tmp / "windows").string()},
        {"XDG_CONFIG_HOME", (tmp / "config").string()}, {"XDG_DATA_HOME", (tmp / "data").string()},
        {"XDG_STATE_HOME", (tmp / "state").string()}, {"XDG_CACHE_HOME", (tmp / "cache").string()},
        {"HOME", (tmp / "home").string()}};
    fs::create_directories(tmp / "windows" / "Fonts");
    const fs::path data_dir = tmp / "appdata" / "com.zelk.ombrix";

    EXPECT_EQ(invoke_cli(data_dir, "toggle_favorite", {{"fontId", "google:inter"}}), true);
    const std::string vault = invoke_cli(data_dir, "vault_path", Json::object()).get<std::string>();
    ASSERT_FALSE(vault.empty());

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(wd) << error;
    ASSERT_NE(wait_for(*wd, "!document.querySelector('[data-splash]') && document.querySelector('[data-pillar=\"marketplace\"]')"), nullptr);
    wd->execute("document.querySelector('[data-pillar=\"marketplace\"]').click(); return true;");
    // With no catalogue service reachable, the built-in tables answer.
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-market-card]')"), nullptr)
        << wd->execute("return document.querySelector('[data-view=\"marketplace\"]')?.textContent ?? 'no view';").dump();
    EXPECT_EQ(wd->execute("return document.title;"), "ZELK — Marketplace");
    EXPECT_EQ(wd->execute("return document.querySelector('[data-wishlist-count]').textContent;"), "1");
    EXPECT_NE(wait_for(*wd, "document.querySelector('[data-status-vault]')?.textContent === " + Json("Vault: " + vault + " ·").dump()),
              nullptr)
        << wd->execute("return document.querySelector('[data-market-status]').textContent;").dump();

    wd->execute("document.querySelector('[data-switch=\"wishlist\"]').click(); return true;");
    EXPECT_NE(wait_for(*wd, "document.querySelectorAll('[data-market-card]').length === 1 &&"
                            " document.querySelector('[data-market-card=\"google:inter\"]')"),
              nullptr);
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
}

}  // namespace
}  // namespace zelk::test
