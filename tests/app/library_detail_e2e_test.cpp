// The detail panel in the real window over the fixture fonts: it shows the catalog's record of
// the chosen face, its activation reaches the catalog, and a node set in the face's preview
// family exports to a PNG that WebKit lets the page read and that shows the face itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <thread>

#include "base/json.h"
#include "support/process.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"
#include "support/e2e.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

// Turns each three bytes into four digits of six bits and pads a short last group with '='. The
// two bytes "Ma" give n = 0x4D6100, whose digits are 19, 22 and 4, so the result is "TWE=". Empty
// input gives an empty string.
std::string base64(const std::string& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to an unsigned byte matters where char is signed: a byte such as 0x89 would
        // otherwise be extended with one bits and spoil the whole group.
        std::uint32_t n = std::uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= std::uint8_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= std::uint8_t(bytes[i + 2]);
        out += kDigits[n >> 18 & 63];
        out += kDigits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// The front end's export module, bundled from its source as one script the page can run.
std::string export_module_script(const fs::path& work) {
    // Two levels up from the fixtures: with fixtures in /r/tests/fixtures this is /r/frontend.
    const fs::path frontend = fs::path(ZELK_TEST_FIXTURES).parent_path().parent_path() / "frontend";
    const fs::path entry = work / "export-entry.ts";
    // The stream is a temporary that closes at the end of this statement, so the entry file is
    // complete before the bundler reads it. The entry hangs the function on window because names
    // inside the bundled script are not visible to later scripts.
    std::ofstream(entry) << "import { renderNodeToPng } from "
                         << Json((frontend / "src/lib/client/specimen-export.ts").string()).dump()
                         << ";\n(window as unknown as Record<string, unknown>).zelkExport = { renderNodeToPng };\n";
    // With no output file named, the bundler writes the script to standard output, which is
    // returned below.
    auto r = run_process({(frontend / "node_modules/esbuild/bin/esbuild").string(), entry.string(), "--bundle",
                          "--format=iife", "--log-level=error"});
    // A fatal ASSERT needs a function returning void, so this only records the failure; the caller
    // stops when the bundle is empty.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

// Follows one face, Zelk Cubic, from the search to the panel, its activation and its export. The
// last part compares three pictures of one line of text: the export in the face, the export in
// monospace and the window's own painting.
TEST(LibraryDetailEndToEnd, PanelActivationAndExportInTheFontsOwnFace) {
    if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
    TempDir tmp;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    const std::map<std::string, std::string> env = private_app_env(tmp.path(), bus.address());
    fs::create_directories(tmp / "windows");
    fs::copy(fs::path(ZELK_TEST_FIXTURES) / "fonts", tmp / "windows" / "Fonts", fs::copy_options::recursive);
    const fs::path data_dir = tmp / "appdata" / "com.zelk.ombrix";
    // Bundling comes before the app starts, so an empty bundle ends the test without opening a
    // window.
    const std::string bundle = export_module_script(tmp.path());
    ASSERT_FALSE(bundle.empty());

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(wd) << error;
    ASSERT_NE(wait_for(*wd, "!document.querySelector('[data-splash]') && document.querySelector('[data-font-card]')"), nullptr);

    const Json catalog = invoke_cli(data_dir, "list_fonts", {{"limit", 50000}});
    Json font;
    for (const auto& f : catalog)
        if (f["familyName"] == "Zelk Cubic") font = f;
    ASSERT_TRUE(font.is_object()) << catalog.dump();
    const std::string id = font["id"];

    // The panel shows the catalog's record of the card's face, found through the search.
    wd->execute("const el = document.querySelector(\"input[placeholder='Search fonts…']\"); el.value = 'cubic';"
                "el.dispatchEvent(new Event('input', { bubbles: true })); return true;");
    // The grid has to be narrowed before the click, so that the card is among those shown.
    ASSERT_NE(wait_for(*wd, "document.querySelectorAll('[data-font-card]').length === 1"), nullptr);
    wd->execute("document.querySelector('[data-font-card=" + Json(id).dump() + "]').click(); return true;");
    const std::string panel = "document.querySelector('[data-detail-panel=" + Json(id).dump() + "]')";
    ASSERT_NE(wait_for(*wd, panel), nullptr);
    // Looks only inside this face's panel, so equal markers elsewhere on the page cannot answer
    // for it.
    const auto text = [&](const std::string& selector) {
        return wd->execute("return " + panel + ".querySelector(" + Json(selector).dump() + ").textContent;");
    };
    EXPECT_EQ(text("[data-detail-name]"), font["fullName"]);
    // The page gives text, so the catalog's number is turned into text before the comparison.
    EXPECT_EQ(text("[data-property=\"Units/em\"]"), std::to_string(font["unitsPerEm"].get<int>()));
    EXPECT_EQ(text("[data-property=\"Glyphs\"]"), std::to_string(font["numGlyphs"].get<int>()));
    EXPECT_EQ(text("[data-license-badge]"), "Open Font License");

    // Activation from the panel is what the catalog records.
    EXPECT_EQ(invoke_cli(data_dir, "is_font_active", {{"id", id}}), false);
    wd->execute("document.querySelector('[data-activation]').click(); return true;");
    // The changed label is awaited first, so the command line does not read the catalog while the
    // click is still being handled.
    EXPECT_NE(wait_for(*wd, "document.querySelector('[data-activation]').textContent.includes('Active — click to deactivate')"),
              nullptr);
    // Together with the false read before the click, this shows that the click made the change.
    EXPECT_EQ(invoke_cli(data_dir, "is_font_active", {{"id", id}}), true);

    // The export, drawn in WebKit: readable, and in the face, as the page draws it.
    wd->execute(bundle + "\nreturn true;");
    // Exports the line in the face, switches it to monospace for a second export, then switches
    // back. The order matters: the line stays in the page in its own face for the screenshot that
    // follows. Scale 1 gives one image pixel per CSS pixel, so the exports can be laid over the
    // window's picture.
    const Json line = wd->execute_async("const id = " + Json(id).dump() + ";" + R"JS(
        const done = arguments[0];
        const family = `zelk-${id}`;
        const line = document.createElement('p');
        line.textContent = 'AAaa flloss foal';
        line.style.cssText = `position:fixed;left:40px;top:40px;z-index:99;margin:0;padding:0 6px;width:360px;height:72px;` +
          `background:#fff;color:#14141c;font:48px/72px "${family}", monospace;white-space:nowrap;overflow:hidden`;
        document.body.append(line);
        const png = (node) => window.zelkExport.renderNodeToPng(node, 1).then((b) => {
          let s = ''; for (const c of b) s += String.fromCharCode(c); return btoa(s);
        });
        document.fonts.load(`48px "${family}"`).then(async () => {
          const own = await png(line);
          line.style.fontFamily = 'monospace';
          const fallback = await png(line);
          line.style.fontFamily = `"${family}", monospace`;
          await document.fonts.ready;
          // The window is captured next: let it paint the line in the face again first.
          await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
          done({ own, fallback });
        }).catch((e) => done({ error: String(e) }));
    )JS");
    ASSERT_TRUE(line.contains("own")) << line.dump();
    // The screenshot arrives as raw bytes while the two exports are already base64 text, so it is
    // encoded to fit the same data URL.
    const std::string window_png = base64(wd->screenshot_png());
    // Each picture is drawn shifted onto a canvas the size of the line, which crops it. The
    // exports start at 0,0 and the window's picture at 40,40, where the line was placed. A pixel
    // counts as differing when some channel is off by more than 64, so 255 against 200 passes as
    // smoothing at an edge and 255 against 20 counts. The line is removed once the pixels are
    // read.
    const Json compared = wd->execute_async("const [own, fallback, page] = " +
                                            Json::array({line["own"], line["fallback"], window_png}).dump() + ";" + R"JS(
        const done = arguments[0];
        const box = document.querySelector('p[style*="z-index: 99"]').getBoundingClientRect();
        const pixels = async (b64, x, y) => {
          const image = new Image();
          image.src = 'data:image/png;base64,' + b64;
          await image.decode();
          const canvas = document.createElement('canvas');
          canvas.width = box.width; canvas.height = box.height;
          const ctx = canvas.getContext('2d');
          ctx.drawImage(image, -x, -y);
          return { data: ctx.getImageData(0, 0, box.width, box.height).data, width: image.width };
        };
        // Share of pixels whose colour differs by more than a quarter in some channel.
        const differing = (a, b) => {
          let n = 0;
          for (let i = 0; i < a.length; i += 4)
            if (Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2])) > 64) n++;
          return n / (a.length / 4);
        };
        Promise.all([pixels(own, 0, 0), pixels(fallback, 0, 0), pixels(page, 40, 40)]).then(([o, f, p]) => {
          document.querySelector('p[style*="z-index: 99"]')?.remove();
          done({ width: o.width, page: differing(o.data, p.data), fallback: differing(o.data, f.data) });
        }).catch((e) => done({ error: String(e) }));
    )JS");
    ASSERT_TRUE(compared.contains("page")) << compared.dump();
    // The exported picture is as wide as the line's 360px at scale 1.
    EXPECT_EQ(compared["width"], 360);
    // A box of 360 by 72 has 25920 pixels, so at most 518 of them may differ between the export
    // and the window.
    EXPECT_LT(compared["page"].get<double>(), 0.02) << compared.dump();
    // The counterpart to the limit above: an export that dropped the face would look like the
    // monospace one and bring this share close to 0. At 5 percent, more than 1296 of 25920 pixels
    // have to differ.
    EXPECT_GT(compared["fallback"].get<double>(), 0.05) << compared.dump();
    wd->execute("window.__ZELK__.invoke('plugin:window|close'); return null;");
}

}  // namespace
}  // namespace zelk::test
