// The Pairer in the real window over the fixture fonts and two faces named for a curated
// pairing: the anchor picker lists the native library with the default anchor chosen, and the
// gallery row made of those two faces is ready and activates both.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/json.h"
#include "support/e2e.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

// Returns the id of the first entry whose family matches, so with several faces of one family the
// catalogue's order decides. No match gives an empty string, which the test checks for before it
// uses the ids.
std::string id_of_family(const Json& catalog, const std::string& family) {
    for (const auto& f : catalog)
        if (f["familyName"] == family) return f["id"];
    return {};
}

TEST(PairerEndToEnd, AnchorPickerAndReadyGalleryRow) {
    if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
    TempDir tmp;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    const std::map<std::string, std::string> env = private_app_env(tmp.path(), bus.address());
    fs::create_directories(tmp / "windows");
    // The recursive copy creates the Fonts folder itself but needs its parent to exist. The loop
    // below then adds the gallery faces to that folder, and a file name already present there
    // would make copy_file throw.
    fs::copy(fs::path(ZELK_TEST_FIXTURES) / "fonts", tmp / "windows" / "Fonts", fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(fs::path(ZELK_TEST_FIXTURES) / "gallery_fonts"))
        fs::copy_file(entry.path(), tmp / "windows" / "Fonts" / entry.path().filename());
    const fs::path data_dir = tmp / "appdata" / "com.zelk.ombrix";

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(wd) << error;
    // A visible font card means the library has loaded at least one font, so the catalogue read
    // through the CLI below should not come back empty.
    ASSERT_NE(wait_for(*wd, "!document.querySelector('[data-splash]') && document.querySelector('[data-font-card]')"), nullptr);

    const Json catalog = invoke_cli(data_dir, "list_fonts", {{"limit", 2000}});
    ASSERT_TRUE(catalog.is_array() && !catalog.empty()) << catalog.dump();
    // Mirrors the default anchor the page is expected to choose: the first upright serif, or the
    // first font when there is none. For a sans, an italic serif and an upright serif in that
    // order, the third is taken.
    Json anchor = catalog[0];
    for (const auto& f : catalog)
        if (f["isSerif"] == true && f["isItalic"] == false) {
            anchor = f;
            break;
        }
    const std::string jost = id_of_family(catalog, "Jost");
    const std::string garamond = id_of_family(catalog, "EB Garamond");
    ASSERT_FALSE(jost.empty() || garamond.empty()) << catalog.dump();

    wd->execute("document.querySelector('[data-pillar=\"pairer\"]').click(); return true;");
    const std::string anchor_name = anchor["fullName"];
    // Going through Json and dump turns the name into a quoted, escaped script literal, so a quote
    // or backslash in a font name cannot break the expression.
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-anchor-button]')?.textContent.trim() === " + Json(anchor_name).dump()), nullptr)
        << wd->execute("return document.querySelector('[data-anchor-button]')?.textContent;").dump();

    // The picker lists the native library in its order.
    wd->execute("document.querySelector('[data-anchor-button]').click(); return true;");
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-picker-row]')"), nullptr);
    const Json rows = wd->execute("return [...document.querySelectorAll('[data-picker-row]')].map((r) => r.getAttribute('data-picker-row'));");
    std::vector<std::string> expected;
    for (const auto& f : catalog) expected.push_back(f["id"]);
    // The picker is expected to show at most 200 rows. Taking the minimum keeps resize from
    // padding a short list with empty strings: 350 ids are cut to 200, while 12 stay 12.
    expected.resize(std::min<size_t>(expected.size(), 200));
    EXPECT_EQ(rows.get<std::vector<std::string>>(), expected);
    wd->execute("document.querySelector('[data-anchor-picker] input').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); return true;");
    ASSERT_NE(wait_for(*wd, "!document.querySelector('[data-anchor-picker]')"), nullptr);

    // The row made of the two named faces is ready and activates both.
    wd->execute("document.querySelector('[data-pairer-tab=\"gallery\"]').click(); return true;");
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-gallery-row=\"jost-ebgaramond\"][data-ready=\"true\"]')"), nullptr);
    EXPECT_EQ(wd->execute("return document.querySelector('[data-gallery-counter]').textContent.trim();"), "2/30 installed");
    wd->execute("[...document.querySelectorAll('[data-gallery-row=\"jost-ebgaramond\"] button')]"
                ".find((b) => b.textContent.includes('Activate pair')).click(); return true;");
    // The toast marks the end of the activation, so waiting for it keeps the CLI read below from
    // running too early.
    ASSERT_NE(wait_for(*wd, "[...document.querySelectorAll('[data-sonner-toast]')].some((t) => t.textContent.includes('2 of 2 fonts available to apps'))"),
              nullptr)
        << wd->execute("return [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent);").dump();

    // Asks the CLI on the same data folder instead of the page, so the check covers stored state.
    // Only membership is tested, since the order of the ids does not matter here.
    const Json active = invoke_cli(data_dir, "list_active_fonts", Json::object());
    const auto ids = active.get<std::vector<std::string>>();
    EXPECT_NE(std::find(ids.begin(), ids.end(), jost), ids.end()) << active.dump();
    EXPECT_NE(std::find(ids.begin(), ids.end(), garamond), ids.end()) << active.dump();

    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
}

}  // namespace
}  // namespace zelk::test
