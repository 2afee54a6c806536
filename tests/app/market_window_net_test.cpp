// The Market in the real window, with only loopback reachable: a wishlist key stored through
// zelk-cli beforehand is counted by the heart switch and shows its card, the status bar names
// the vault folder the native side answers, and a card install (the font service played by the
// local rig) brings the family into the Library.
#include <gtest/gtest.h>

#include "base/json.h"
#include "support/e2e.h"
#include "support/https_rig.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

TEST(MarketWindow, WishlistVaultAndCardInstall) {
    if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
    TempDir tmp;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    const std::map<std::string, std::string> env = private_app_env(tmp.path(), bus.address());
    fs::create_directories(tmp / "windows" / "Fonts");
    const fs::path data_dir = tmp / "appdata" / "com.zelk.ombrix";

    EXPECT_EQ(invoke_cli(data_dir, "toggle_favorite", {{"fontId", "google:inter"}}), true);
    const std::string vault = invoke_cli(data_dir, "vault_path", Json::object()).get<std::string>();
    ASSERT_FALSE(vault.empty());

    // Noto Serif from the built-in tables, its style sheet and file served by the rig.
    shared_rig().reset();
    shared_rig().set({.host = "fonts.googleapis.com",
                      .path = "/css2?family=Noto+Serif:wght@100;200;300;400;500;600;700;800;900",
                      .body = "@font-face { font-weight: 400; src: url(https://fonts.gstatic.com/noto/serif.ttf); }"});
    shared_rig().set({.host = "fonts.gstatic.com", .path = "/noto/serif.ttf",
                      .body_file = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf"});
    std::vector<std::string> args = {"--automation", "--cacert", shared_rig().ca_file().string()};
    for (const auto& c : shared_rig().connect_to()) args.insert(args.end(), {"--connect-to", c});

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, args, env, error);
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
    wd->execute("document.querySelector('[data-switch=\"wishlist\"]').click(); return true;");

    const std::string search = "const el = document.querySelector('[data-market-search]'); el.value = 'noto serif';"
                               "el.dispatchEvent(new Event('input', { bubbles: true })); return true;";
    wd->execute(search);
    const std::string card = "document.querySelector('[data-market-card=\"google:noto-serif\"]')";
    ASSERT_NE(wait_for(*wd, card + "?.querySelector('[data-action=\"install\"]')"), nullptr);
    wd->execute("return " + card + ".querySelector('[data-action=\"install\"]').click();");
    EXPECT_NE(wait_for(*wd, card + "?.querySelector('[data-action=\"installed\"]')"), nullptr)
        << wd->execute("return [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent);").dump();
    bool listed = false;
    for (const auto& f : invoke_cli(data_dir, "list_fonts", {{"limit", 50000}}))
        if (f["familyName"] == "Noto Serif" && f["path"].get<std::string>().starts_with(vault)) listed = true;
    EXPECT_TRUE(listed);
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
}

}  // namespace
}  // namespace zelk::test
