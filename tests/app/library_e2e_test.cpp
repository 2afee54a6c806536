// The Library in the real window over the fixture font folder: the grid fills from the catalog,
// cards are set in their own faces, search narrows the grid, and a collection made in the rail
// and filled from the context menu is in the catalog afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/json.h"
#include "support/process.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"
#include "support/e2e.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

// Sets a text field the way typing does, so the page's input handlers run.
std::string type_into(const std::string& selector, const std::string& text) {
    return "const el = document.querySelector(" + Json(selector).dump() + "); el.focus(); el.value = " +
           Json(text).dump() + "; el.dispatchEvent(new Event('input', { bubbles: true }));";
}

TEST(LibraryEndToEnd, GridSearchAndACollectionFilledFromTheMenu) {
    if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
    TempDir tmp;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    const std::map<std::string, std::string> env = private_app_env(tmp.path(), bus.address());
    // The first start indexes the system font folder: here, a copy of the fixture fonts.
    fs::create_directories(tmp / "windows");
    fs::copy(fs::path(ZELK_TEST_FIXTURES) / "fonts", tmp / "windows" / "Fonts", fs::copy_options::recursive);
    const fs::path data_dir = tmp / "appdata" / "com.zelk.ombrix";

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(wd) << error;

    // The grid fills from list_fonts: the header counts every face the catalog holds.
    const Json catalog = invoke_cli(data_dir, "list_fonts", {{"limit", 50000}});
    ASSERT_TRUE(catalog.is_array() && catalog.size() > 5) << catalog.dump();
    const std::string header = "· " + std::to_string(catalog.size()) + " fonts";
    EXPECT_EQ(wait_for(*wd, "!document.querySelector('[data-splash]') && document.querySelector('[data-font-card]') && "
                            "document.querySelector('[data-library-count]').textContent"),
              header);

    // A card's sample is set in the font's own face, fetched through the asset protocol.
    std::string cubic_id;
    for (const auto& f : catalog)
        if (f["familyName"] == "Zelk Cubic") cubic_id = f["id"];
    ASSERT_FALSE(cubic_id.empty());
    const Json widths = card_face_widths(*wd, cubic_id);
    EXPECT_EQ(widths.value("status", ""), "loaded") << widths.dump();
    EXPECT_NE(widths.value("own", 0), widths.value("fallback", 0)) << widths.dump();

    // A search narrows the grid to the one face it names.
    wd->execute(type_into("input[placeholder='Search fonts…']", "cubic") + " return true;");
    EXPECT_EQ(wait_for(*wd, "document.querySelector('[data-library-count]').textContent === '· 1 font' && "
                            "[...document.querySelectorAll('[data-font-card]')].map((c) => c.dataset.fontCard)"),
              Json::array({cubic_id}));

    // A static collection made in the rail, filled through the card's context menu.
    wd->execute("document.querySelector('[aria-label=\"New static collection\"]').click(); return true;");
    ASSERT_EQ(wait_for(*wd, "!!document.querySelector('input[placeholder=\"Collection name…\"]')"), true);
    wd->execute(type_into("input[placeholder='Collection name…']", "Picks") +
                " el.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })); return true;");
    ASSERT_EQ(wait_for(*wd, "[...document.querySelectorAll('[data-collection]')].some((r) => r.textContent.includes('Picks'))"),
              true);
    wd->execute("const card = document.querySelector('[data-font-card]'); const box = card.getBoundingClientRect();"
                "card.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2,"
                " clientX: box.left + 20, clientY: box.top + 20 })); return true;");
    const std::string item = "[...document.querySelectorAll('[role=\"menuitem\"]')].find((b) => b.textContent.trim() === ";
    ASSERT_EQ(wait_for(*wd, "!!(" + item + "'Add to collection'))"), true);
    wd->execute(item + "'Add to collection').click(); return true;");
    ASSERT_EQ(wait_for(*wd, "!!(" + item + "'Picks'))"), true);
    wd->execute(item + "'Picks').click(); return true;");
    EXPECT_NE(wait_for(*wd, "[...document.querySelectorAll('[data-sonner-toast]')].some((t) => t.textContent.includes('Added to collection'))"),
              nullptr);

    // The catalog has it, as the command line reads it.
    const Json collections = invoke_cli(data_dir, "list_collections", {{"parentId", nullptr}});
    ASSERT_TRUE(collections.is_array() && collections.size() == 1) << collections.dump();
    EXPECT_EQ(collections[0]["name"], "Picks");
    const Json members = invoke_cli(data_dir, "list_collection_fonts", {{"collectionId", collections[0]["id"]}});
    ASSERT_TRUE(members.is_array() && members.size() == 1) << members.dump();
    EXPECT_EQ(members[0]["id"], cubic_id);
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
}

}  // namespace
}  // namespace zelk::test
