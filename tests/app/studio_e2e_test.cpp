// The Studio in the real window over the fixture fonts and EB Garamond (whose feature list
// names a tag in both GSUB and GPOS): the specimen is drawn in each chosen face's preview
// family with no page error, the headline typed there becomes the face's sample text in the
// catalog, and a sweep recording either is possible or says it is not.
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

TEST(StudioEndToEnd, SpecimenFaceSampleTextAndRecording) {
    if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
    TempDir tmp;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    const std::map<std::string, std::string> env = private_app_env(tmp.path(), bus.address());
    fs::create_directories(tmp / "windows");
    fs::copy(fs::path(ZELK_TEST_FIXTURES) / "fonts", tmp / "windows" / "Fonts", fs::copy_options::recursive);
    const fs::path garamond_file = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
    ASSERT_TRUE(fs::exists(garamond_file)) << "fonts-ebgaramond is installed by scripts/setup.sh";
    fs::copy_file(garamond_file, tmp / "windows" / "Fonts" / garamond_file.filename());
    const fs::path data_dir = tmp / "appdata" / "com.zelk.ombrix";

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(wd) << error;
    ASSERT_NE(wait_for(*wd, "!document.querySelector('[data-splash]') && document.querySelector('[data-font-card]')"), nullptr);

    // Every uncaught error of the page from here on.
    wd->execute("window.__pageErrors = [];"
                "addEventListener('error', (e) => window.__pageErrors.push(String(e.message)));"
                "addEventListener('unhandledrejection', (e) => window.__pageErrors.push(String(e.reason))); return true;");

    const Json catalog = invoke_cli(data_dir, "list_fonts", {{"limit", 50000}});
    auto id_of = [&](const std::string& family) {
        for (const auto& f : catalog)
            if (f["familyName"] == family) return f["id"].get<std::string>();
        return std::string();
    };
    const std::string id = id_of("Zelk Flex");
    const std::string garamond = id_of("EB Garamond");
    ASSERT_FALSE(id.empty()) << catalog.dump();
    ASSERT_FALSE(garamond.empty()) << catalog.dump();
    const std::string quoted_id = Json(id).dump();

    // Picks the face in the picker; the header then names its family.
    auto pick = [&](const std::string& family, const std::string& font_id) {
        const std::string quoted_family = Json(family).dump(), quoted = Json(font_id).dump();
        ASSERT_NE(wait_for(*wd, "document.querySelector(`[data-picker-family=${JSON.stringify(" + quoted_family + ")}] > button`)"), nullptr);
        wd->execute("if (!document.querySelector('[data-picker-font=' + JSON.stringify(" + quoted + ") + ']'))"
                    " document.querySelector(`[data-picker-family=${JSON.stringify(" + quoted_family + ")}] > button`).click(); return true;");
        ASSERT_NE(wait_for(*wd, "document.querySelector('[data-picker-font=' + JSON.stringify(" + quoted + ") + ']')"), nullptr);
        wd->execute("document.querySelector('[data-picker-font=' + JSON.stringify(" + quoted + ") + ']').click(); return true;");
        ASSERT_NE(wait_for(*wd, "document.querySelector('[data-info-row] span')?.textContent === " + quoted_family), nullptr);
    };
    // The hero line is set in the face itself, loaded through the asset protocol.
    auto expect_own_face = [&](const std::string& font_id) {
        const Json face = wd->execute_async("const id = " + Json(font_id).dump() + ";" + R"JS(
            const done = arguments[0];
            const hero = document.querySelector('[data-specimen] [data-hero]');
            const family = `zelk-${id}`;
            document.fonts.load(`48px "${family}"`).then((faces) => done({
              family: getComputedStyle(hero).fontFamily,
              loaded: faces.length,
              checked: document.fonts.check(`48px "${family}"`)
            })).catch((e) => done({ error: String(e) }));
        )JS");
        ASSERT_TRUE(face.contains("loaded")) << face.dump();
        EXPECT_NE(face["family"].get<std::string>().find("zelk-" + font_id), std::string::npos) << face.dump();
        EXPECT_GE(face["loaded"].get<int>(), 1) << face.dump();
        EXPECT_EQ(face["checked"], true);
    };

    wd->execute("document.querySelector('[data-pillar=\"studio\"]').click(); return true;");
    pick("EB Garamond", garamond);
    expect_own_face(garamond);
    // Its tag held by both tables is one switch.
    EXPECT_EQ(wd->execute("return document.querySelectorAll('[data-feature=\"xtex\"]').length;"), 1);
    pick("Zelk Flex", id);
    expect_own_face(id);
    EXPECT_EQ(wd->execute("return [window.__pageErrors, document.querySelectorAll('[data-view-fault]').length];"),
              (Json{Json::array(), 0}));

    // Typed in the Studio, kept in the catalog.
    wd->execute("const el = document.querySelector('[data-hero-input]'); el.value = 'Flexing headline';"
                "el.dispatchEvent(new Event('input', { bubbles: true })); return true;");
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-specimen] [data-hero]').textContent === 'Flexing headline'"), nullptr);

    // Whether this webview can record the sweep is recorded; without it the Studio says so.
    const Json recording = wd->execute(
        "return { mediaRecorder: typeof MediaRecorder === 'function',"
        " captureStream: typeof HTMLCanvasElement.prototype.captureStream === 'function',"
        " types: typeof MediaRecorder === 'function' ? ['video/webm;codecs=vp9', 'video/webm', 'video/mp4']"
        ".filter((t) => MediaRecorder.isTypeSupported(t)) : [] };");
    RecordProperty("media_recorder", recording["mediaRecorder"].get<bool>() ? "yes" : "no");
    RecordProperty("capture_stream", recording["captureStream"].get<bool>() ? "yes" : "no");
    std::cout << "WebKitGTK recording: " << recording.dump() << "\n";
    RecordProperty("recording_types", recording["types"].dump());
    if (!recording["mediaRecorder"].get<bool>() || !recording["captureStream"].get<bool>() || recording["types"].empty()) {
        wd->execute("document.querySelector('[data-tab=\"export\"]').click(); return true;");
        ASSERT_NE(wait_for(*wd, "[...document.querySelectorAll('[data-sweep] button')].find((b) => !b.disabled)"), nullptr);
        wd->execute("document.querySelector('[data-sweep] button').click(); return true;");
        EXPECT_NE(wait_for(*wd, "[...document.querySelectorAll('[data-sonner-toast]')].some((t) => t.textContent.includes('Recording unsupported'))"),
                  nullptr);
    }

    // Leaving the view writes the pending text at once.
    wd->execute("document.querySelector('[data-pillar=\"viewer\"]').click(); return true;");
    ASSERT_NE(wait_for(*wd, "!document.querySelector('[data-view=\"studio\"]')"), nullptr);
    for (int i = 0; i < 100 && invoke_cli(data_dir, "get_sample_text", {{"fontId", id}}) != "Flexing headline"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
    wd.reset();
    EXPECT_EQ(invoke_cli(data_dir, "get_sample_text", {{"fontId", id}}), "Flexing headline");
}

}  // namespace
}  // namespace zelk::test
