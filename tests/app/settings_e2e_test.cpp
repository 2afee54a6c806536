// The Settings page in the real window over a private catalog: a rescan finds a new font,
// removing a source keeps its fonts, clearing the library keeps the sources, and replaying the
// welcome brings it back at the next start. Confirm dialogs are answered through WebDriver.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/json.h"
#include "support/e2e.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"
#include "support/tiny_font.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

const std::string kCard = "document.querySelector('[data-settings-card=\"";

// Clicks the button of a card whose text is `label`, after the current script has returned,
// so that a dialog it opens does not hold the script.
std::string click_later(const std::string& card, const std::string& label) {
    return "const b = [..." + kCard + card + "\"]').querySelectorAll('button')].find((b) => b.textContent.trim() === '" +
           label + "'); setTimeout(() => b.click(), 0); return !!b;";
}

std::string toast_with(const std::string& text) {
    return "[...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent).find((t) => t.includes('" + text +
           "'))";
}

class SettingsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
        ASSERT_TRUE(bus_.ok());
        env_ = private_app_env(tmp_.path(), bus_.address());
        fs::create_directories(tmp_ / "windows" / "Fonts");
        fs::copy(fs::path(ZELK_TEST_FIXTURES) / "fonts" / "static.ttf", tmp_ / "windows" / "Fonts" / "static.ttf");
        fs::create_directories(tmp_ / "extra");
        ASSERT_TRUE(make_tiny_font(tmp_ / "extra" / "Extra.ttf", "Zelk Extra"));
    }

    std::optional<WebDriverSession> start(bool expect_welcome = false) {
        std::string error;
        auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env_, error);
        EXPECT_TRUE(wd) << error;
        if (!wd) return wd;
        EXPECT_NE(wait_for(*wd, "!document.querySelector('[data-splash]')"), nullptr);
        if (expect_welcome) return wd;
        // The rail's buttons rise in after the splash has gone.
        EXPECT_NE(wait_for(*wd, "document.querySelector('[data-pillar=\"settings\"]')"), nullptr);
        wd->execute("document.querySelector('[data-pillar=\"settings\"]').click(); return true;");
        EXPECT_NE(wait_for(*wd, kCard + "library\"]')"), nullptr);
        return wd;
    }

    Json stats() { return invoke_cli(data_dir(), "library_stats", Json::object()); }
    fs::path data_dir() const { return tmp_ / "appdata" / "com.zelk.ombrix"; }

    TempDir tmp_;
    PrivateSessionBus bus_;
    std::map<std::string, std::string> env_;
};

TEST_F(SettingsEndToEnd, RescanRemoveClearAndReplay) {
    // A catalog from earlier runs: the system folder and one more, the welcome already seen.
    invoke_cli(data_dir(), "set_setting", {{"input", {{"key", "onboarding-complete"}, {"value", "true"}}}});
    invoke_cli(data_dir(), "add_source", {{"path", (tmp_ / "windows" / "Fonts").string()}, {"recursive", true}});
    invoke_cli(data_dir(), "add_source", {{"path", (tmp_ / "extra").string()}, {"recursive", true}});
    const int before = stats()["fonts"].get<int>();
    ASSERT_GE(before, 2);

    {
        auto wd = start();
        ASSERT_TRUE(wd);
        ASSERT_EQ(wait_for(*wd, kCard + "library\"] [data-stat=\"fonts\"]').textContent === '" + std::to_string(before) + "'"), true);
        ASSERT_TRUE(make_tiny_font(tmp_ / "windows" / "Fonts" / "New.ttf", "Zelk Newcomer"));
        ASSERT_EQ(wd->execute(click_later("library", "Rescan library")), true);
        const Json toast = wait_for(*wd, toast_with("Library rescanned"));
        ASSERT_TRUE(toast.is_string());
        EXPECT_NE(toast.get<std::string>().find("+1 font"), std::string::npos) << toast.dump();
        EXPECT_EQ(toast.get<std::string>().find("+1 fonts"), std::string::npos) << toast.dump();
        wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
    }
    EXPECT_EQ(stats()["fonts"].get<int>(), before + 1);

    {
        auto wd = start();
        ASSERT_TRUE(wd);
        // The extra folder goes; its font stays in the catalog and the Library.
        const std::string extra_row = kCard + "sources\"] [data-source=" + Json((tmp_ / "extra").string()).dump() + "]')";
        ASSERT_NE(wait_for(*wd, extra_row), nullptr);
        wd->execute(extra_row + ".querySelector('button[title=\"Remove source\"]').click(); return true;");
        ASSERT_EQ(wait_for(*wd, "!" + extra_row), true);
        EXPECT_EQ(invoke_cli(data_dir(), "list_sources", Json::object()).size(), 1u);
        EXPECT_EQ(stats()["fonts"].get<int>(), before + 1);
        wd->execute("document.querySelector('[data-pillar=\"viewer\"]').click(); return true;");
        EXPECT_EQ(wait_for(*wd, "[...document.querySelectorAll('[data-font-card]')].some((c) => c.textContent.includes('Zelk Extra'))"),
                  true);

        // Clear library, once confirmed: the grid empties, the system folder stays a source.
        wd->execute("document.querySelector('[data-pillar=\"settings\"]').click(); return true;");
        ASSERT_NE(wait_for(*wd, kCard + "management\"]')"), nullptr);
        // The confirmation may open before the script's answer is sent: the dialog tells whether the
        // button was there.
        wd->execute(click_later("management", "Clear library"));
        EXPECT_EQ(wd->wait_for_dialog(), "Remove all fonts from the catalog? Collections and sources are kept. This cannot be undone.");
        wd->accept_dialog();
        EXPECT_TRUE(wait_for(*wd, toast_with("Library cleared")).is_string());
        EXPECT_EQ(stats()["fonts"].get<int>(), 0);
        EXPECT_EQ(invoke_cli(data_dir(), "list_sources", Json::object()).size(), 1u);
        wd->execute("document.querySelector('[data-pillar=\"viewer\"]').click(); return true;");
        EXPECT_EQ(wait_for(*wd, "document.querySelector('[data-view=\"viewer\"]') && document.querySelectorAll('[data-font-card]').length === 0"),
                  true);

        wd->execute("document.querySelector('[data-pillar=\"settings\"]').click(); return true;");
        ASSERT_NE(wait_for(*wd, kCard + "management\"]')"), nullptr);
        ASSERT_EQ(wd->execute(click_later("management", "Replay onboarding")), true);
        EXPECT_TRUE(wait_for(*wd, toast_with("Onboarding will show on next launch")).is_string());
        wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
    }
    EXPECT_EQ(invoke_cli(data_dir(), "get_setting", {{"key", "onboarding-complete"}}), "");

    auto wd = start(true);
    ASSERT_TRUE(wd);
    EXPECT_EQ(wait_for(*wd, "document.querySelector('[role=\"dialog\"][aria-label=\"Welcome to ZELK\"] h2')?.textContent"),
              "Your fonts are ready");
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
}

// A folder another process registers while the window runs: after a rescan its fonts show in
// their own face, not the interface's. Then a language choice changes the rail at once.
TEST_F(SettingsEndToEnd, FolderAddedElsewhereShowsItsOwnFacesAndDeutschRenamesTheRail) {
    const fs::path amiri = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";
    if (!fs::exists(amiri)) GTEST_SKIP() << "fonts-hosny-amiri is not installed";
    invoke_cli(data_dir(), "set_setting", {{"input", {{"key", "onboarding-complete"}, {"value", "true"}}}});
    invoke_cli(data_dir(), "add_source", {{"path", (tmp_ / "windows" / "Fonts").string()}, {"recursive", true}});
    fs::create_directories(tmp_ / "later" / "arabic");
    fs::copy_file(amiri, tmp_ / "later" / "arabic" / "Amiri-Regular.ttf");

    auto wd = start();
    ASSERT_TRUE(wd);
    invoke_cli(data_dir(), "add_source", {{"path", (tmp_ / "later").string()}, {"recursive", true}});
    ASSERT_EQ(wd->execute(click_later("library", "Rescan library")), true);
    ASSERT_TRUE(wait_for(*wd, toast_with("Library rescanned")).is_string());
    wd->execute("document.querySelector('[data-pillar=\"viewer\"]').click(); return true;");
    // The face the card draws with has come from the file through the asset protocol.
    const std::string face_status =
        "const card = [...document.querySelectorAll('[data-font-card]')].find((c) => c.textContent.includes('Amiri'));"
        "if (!card) return null;"
        "const family = 'zelk-' + card.dataset.fontCard.replace(/[^A-Za-z0-9_-]/g, '-');"
        "const face = [...document.fonts].find((f) => f.family.replace(/[\"']/g, '') === family);"
        "return face && face.status !== 'loading' && face.status !== 'unloaded' ? face.status : null;";
    EXPECT_EQ(wait_for_script(*wd, face_status), "loaded");

    wd->execute("document.querySelector('[data-pillar=\"settings\"]').click(); return true;");
    ASSERT_NE(wait_for(*wd, "document.querySelector('select[aria-label=\"Language\"]')"), nullptr);
    wd->execute("const s = document.querySelector('select[aria-label=\"Language\"]'); s.value = 'de';"
                "s.dispatchEvent(new Event('change', { bubbles: true })); return true;");
    EXPECT_EQ(wait_for(*wd, "document.querySelector('[data-pillar=\"viewer\"]').textContent.trim() === 'Bibliothek' || null"), true);
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
    EXPECT_EQ(invoke_cli(data_dir(), "get_setting", {{"key", "zelk-locale"}}), "de");
}

}  // namespace
}  // namespace zelk::test
