// The Studio in the real window over the fixture fonts: the specimen is drawn in the chosen
// face's preview family, the headline typed there becomes the face's sample text in the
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
    const fs::path data_dir = tmp / "appdata" / "com.zelk.ombrix";

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(wd) << error;
    ASSERT_NE(wait_for(*wd, "!document.querySelector('[data-splash]') && document.querySelector('[data-font-card]')"), nullptr);

    const Json catalog = invoke_cli(data_dir, "list_fonts", {{"limit", 50000}});
    Json font;
    for (const auto& f : catalog)
        if (f["familyName"] == "Zelk Flex") font = f;
    ASSERT_TRUE(font.is_object()) << catalog.dump();
    const std::string id = font["id"];
    const std::string quoted_id = Json(id).dump();

    wd->execute("document.querySelector('[data-pillar=\"studio\"]').click(); return true;");
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-picker-family=\"Zelk Flex\"] > button')"), nullptr);
    wd->execute("document.querySelector('[data-picker-family=\"Zelk Flex\"] > button').click(); return true;");
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-picker-font=" + quoted_id + "]')"), nullptr);
    wd->execute("document.querySelector('[data-picker-font=" + quoted_id + "]').click(); return true;");
    ASSERT_NE(wait_for(*wd, "document.querySelector('[data-info-row]')"), nullptr);

    // The hero line is set in the face itself, loaded through the asset protocol.
    const Json face = wd->execute_async("const id = " + quoted_id + ";" + R"JS(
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
    EXPECT_NE(face["family"].get<std::string>().find("zelk-" + id), std::string::npos) << face.dump();
    EXPECT_GE(face["loaded"].get<int>(), 1) << face.dump();
    EXPECT_EQ(face["checked"], true);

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
