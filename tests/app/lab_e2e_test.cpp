// The Lab in the real window over the fixture fonts: the picker lists the library the native
// side indexed, the Unicode grid and the Axes tab of the variable face are set in that face,
// and the glyph table by id shows the native glyph images.
#include <gtest/gtest.h>

#include <set>

#include "base/json.h"
#include "base/text_case.h"
#include "support/e2e.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

// Compares what the page shows with what the command line reads from the same data directory, so
// most expected values come from the catalog and are not written out here.
TEST(LabEndToEnd, PickerGlyphsAxesAndGlyphTable) {
    if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
    TempDir tmp;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    const std::map<std::string, std::string> env = private_app_env(tmp.path(), bus.address());
    fs::create_directories(tmp / "windows");
    // The fonts have to be in place before the app starts, because its first start indexes this
    // folder.
    fs::copy(fs::path(ZELK_TEST_FIXTURES) / "fonts", tmp / "windows" / "Fonts", fs::copy_options::recursive);
    const fs::path data_dir = tmp / "appdata" / "com.zelk.ombrix";

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(wd) << error;
    // Waiting for a card as well as for the splash to go means the page already has fonts to show
    // when the catalog is read below.
    ASSERT_NE(wait_for(*wd, "!document.querySelector('[data-splash]') && document.querySelector('[data-font-card]')"), nullptr);

    const Json catalog = invoke_cli(data_dir, "list_fonts", {{"limit", 50000}});
    Json font;
    std::set<std::string> families;
    for (const auto& f : catalog) {
        // Builds the names the picker is expected to show: white space is trimmed, and a name that
        // is blank after that counts as "Uncategorized".
        const std::string family(base::trim_unicode_white_space(f["familyName"].get<std::string>()));
        families.insert(family.empty() ? "Uncategorized" : family);
        if (f["familyName"] == "Zelk Flex") font = f;
    }
    ASSERT_TRUE(font.is_object()) << catalog.dump();
    // Dumping the id as JSON adds the quotes and escapes, so the same text serves as a JavaScript
    // string and as the value in an attribute selector.
    const std::string quoted_id = Json(font["id"].get<std::string>()).dump();

    wd->execute("document.querySelector('[data-pillar=\"lab\"]').click(); return true;");
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-picker-family]')"), nullptr);
    const Json listed = wd->execute(
        "return [...document.querySelectorAll('[data-picker-family]')].map((e) => e.getAttribute('data-picker-family'));");
    // Read into a set, so the order of the picker's entries is not checked.
    EXPECT_EQ(listed.get<std::set<std::string>>(), families) << listed.dump();

    wd->execute("document.querySelector('[data-picker-family=\"Zelk Flex\"] > button').click(); return true;");
    // The family's faces are awaited after the click, since the page may add them later than the
    // click returns.
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-picker-font=" + quoted_id + "]')"), nullptr);
    wd->execute("document.querySelector('[data-picker-font=" + quoted_id + "]').click(); return true;");
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-codepoint=\"65\"]')"), nullptr);

    // The cell and the preview are set in the face: once it has loaded, the same text is wider
    // or narrower than in the fallback.
    const auto measure = [&](const std::string& selector) {
        // Builds a script for execute_async, which passes its callback as the last argument, here
        // arguments[0]. The script loads the face, then measures the element's own text twice in a
        // throwaway span at 48px, once with the face first and once in plain sans-serif. A
        // rejected promise is reported under "error", so the callers check for "loaded" before
        // they read any number.
        return "const id = " + quoted_id + "; const el = document.querySelector(" + Json(selector).dump() + ");" + R"JS(
        const done = arguments[0];
        const family = `zelk-${id}`;
        document.fonts.load(`48px "${family}"`).then((faces) => {
          const probe = (fam) => {
            const s = document.createElement('span');
            s.style.cssText = `font-family: ${fam}; font-size: 48px; position: absolute; white-space: nowrap;`;
            s.textContent = el.textContent;
            document.body.append(s);
            const w = s.getBoundingClientRect().width;
            s.remove();
            return w;
          };
          done({ family: getComputedStyle(el).fontFamily, loaded: faces.length,
                 face: probe(`"${family}", sans-serif`), fallback: probe('sans-serif') });
        }).catch((e) => done({ error: String(e) }));
    )JS";
    };
    // Codepoint 65 is the letter A.
    const Json cell = wd->execute_async(measure("[data-codepoint=\"65\"]"));
    ASSERT_TRUE(cell.contains("loaded")) << cell.dump();
    EXPECT_NE(cell["family"].get<std::string>().find("zelk-"), std::string::npos) << cell.dump();
    EXPECT_GE(cell["loaded"].get<int>(), 1) << cell.dump();
    // Equal widths would mean that the span fell back to sans-serif, even if the computed family
    // names the face.
    EXPECT_NE(cell["face"].get<double>(), cell["fallback"].get<double>()) << cell.dump();

    // Axes: one slider per real axis, bounded by it; the preview follows a moved slider.
    wd->execute("document.querySelector('[data-lab-tab=\"axes\"]').click(); return true;");
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-preview-headline]')"), nullptr);
    const Json sliders = wd->execute(
        "return [...document.querySelectorAll('[data-axis]')].map((c) => { const i = c.querySelector('input');"
        " return [c.getAttribute('data-axis'), Number(i.min), Number(i.max)]; });");
    Json expected = Json::array();
    // One [tag, minimum, maximum] triple per axis, in the catalog's order. The page's numbers may
    // arrive as integers and the catalog's as floating point; Json compares them by value, so 100
    // equals 100.0.
    for (const auto& a : font["axes"]) expected.push_back(Json::array({a["tag"], a["minValue"], a["maxValue"]}));
    // Comparing whole arrays also checks the number of sliders and their order.
    EXPECT_EQ(sliders, expected);
    const Json preview = wd->execute_async(measure("[data-preview-headline]"));
    ASSERT_TRUE(preview.contains("loaded")) << preview.dump();
    EXPECT_NE(preview["face"].get<double>(), preview["fallback"].get<double>()) << preview.dump();
    // An expression for the first axis's input, spliced into both scripts below so that they
    // address the same slider.
    const std::string slider = "document.querySelector('[data-axis=\"" + font["axes"][0]["tag"].get<std::string>() + "\"] input')";
    // Assigning a value from script fires no event, so the input event is dispatched by hand to
    // make the page react.
    wd->execute("const i = " + slider + "; i.value = i.max; i.dispatchEvent(new Event('input', { bubbles: true })); return true;");
    // The expected text is put together in the page from the slider itself: an axis wght with a
    // maximum of 900 would have to give "wght" 900 in the style. Number() turns a maximum written
    // as "900.0" into 900.
    EXPECT_NE(wait_for(*wd, "document.querySelector('[data-preview-headline]').style.fontVariationSettings.includes("
                            "`\"${" + slider + ".closest('[data-axis]').dataset.axis}\" ${Number(" + slider + ".max)}`)"),
              nullptr);

    // By id: the native glyph table with images drawn by the native rasteriser.
    wd->execute("document.querySelector('[data-lab-tab=\"glyphs\"]').click(); return true;");
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-glyph-mode=\"table\"]')"), nullptr);
    wd->execute("document.querySelector('[data-glyph-mode=\"table\"]').click(); return true;");
    // The row count from the command line supplies the number in the expected caption, so the page
    // and the native table have to agree on it.
    const Json table = invoke_cli(data_dir, "font_glyph_table", {{"id", font["id"]}});
    const std::string caption = std::to_string(table.size()) + " glyphs · rendered by FreeType";
    EXPECT_NE(wait_for(*wd, "document.querySelector('[data-glyph-caption]')?.textContent === " + Json(caption).dump()), nullptr);
    // The expression gives the image count only once there are at least two and all have loaded;
    // until then it is false and the wait goes on. A broken image also reports complete, but with
    // a natural width of 0, which is why the width is tested too.
    const Json images = wait_for(*wd, "(() => { const imgs = [...document.querySelectorAll('[data-gid] img')];"
                                      " return imgs.length > 1 && imgs.every((i) => i.complete && i.naturalWidth > 0) && imgs.length; })()");
    ASSERT_NE(images, nullptr);
    EXPECT_GE(images.get<int>(), 2);

    // Returning null keeps the script from handing back the result of the close call, which the
    // driver could otherwise wait on while the window goes away.
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
}

}  // namespace
}  // namespace zelk::test
