// A user's first day in the real window, as one scenario over a small system font folder, with
// only loopback reachable: the first start indexes the folder and welcomes, the Library shows
// the catalog, a font is found, inspected, kept and filed, a rescan and a font handed over by a
// second launch reach the window, every view opens in light and dark, and what the user chose
// is all back after a restart. No content-security violation may happen on the way.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "base/json.h"
#include "support/e2e.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"
#include "support/tiny_font.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

const char* const kViews[] = {"viewer", "studio", "pairer", "marketplace", "lab", "settings"};

std::string q(const std::string& text) { return Json(text).dump(); }
std::string el(const std::string& selector) { return "document.querySelector(" + q(selector) + ")"; }

std::string toast_with(const std::string& text) {
    return "[...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent).find((t) => t.includes(" +
           q(text) + "))";
}

// Sets a text field the way typing does, so the page's input handlers run.
std::string type_into(const std::string& selector, const std::string& text) {
    return "const el = " + el(selector) + "; el.focus(); el.value = " + q(text) +
           "; el.dispatchEvent(new Event('input', { bubbles: true }));";
}

std::string button_named(const std::string& scope, const std::string& label) {
    return "[...(" + scope + ").querySelectorAll('button')].find((b) => b.textContent.trim() === " + q(label) + ")";
}

std::string key(const std::string& name, bool ctrl = false) {
    return "window.dispatchEvent(new KeyboardEvent('keydown', { key: " + q(name) + ", ctrlKey: " + (ctrl ? "true" : "false") +
           ", bubbles: true, cancelable: true })); return true;";
}

std::string today() {
    std::time_t now = std::time(nullptr);
    char text[11] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&now));
    return text;
}

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
        ASSERT_TRUE(bus_.ok());
        env_ = private_app_env(tmp_.path(), bus_.address());
        fs::create_directories(tmp_ / "windows");
        fs::copy(fixtures() / "fonts", fonts_dir(), fs::copy_options::recursive);
        fs::copy(fixtures() / "gallery_fonts", fonts_dir(), fs::copy_options::recursive);
        // Today's update check counts as done, so nothing is asked of the update service.
        invoke_cli(data_dir(), "set_setting", {{"input", {{"key", "update-checked-at"}, {"value", today()}}}});
    }

    static fs::path fixtures() { return ZELK_TEST_FIXTURES; }
    fs::path fonts_dir() const { return tmp_ / "windows" / "Fonts"; }
    fs::path data_dir() const { return tmp_ / "appdata" / "com.zelk.ombrix"; }
    Json cli(const std::string& command, const Json& args = Json::object()) { return invoke_cli(data_dir(), command, args); }

    std::optional<WebDriverSession> launch() {
        std::string error;
        auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env_, error);
        EXPECT_TRUE(wd) << error;
        if (wd)
            EXPECT_EQ(wait_for(*wd, "!document.querySelector('[data-splash]') && !!document.querySelector('[data-pillar=\"settings\"]')"),
                      true);
        return wd;
    }

    static void close(WebDriverSession& wd) { wd.execute("window.__ZELK__.invoke('plugin:window|close'); return null;"); }

    static void click(WebDriverSession& wd, const std::string& selector) {
        ASSERT_EQ(wait_for(wd, "!!" + el(selector)), true) << selector;
        wd.execute(el(selector) + ".click(); return true;");
    }

    // Waits until every finite animation and transition has finished and two frames are painted.
    static void settle(WebDriverSession& wd) {
        wd.execute_async(R"JS(
            const done = arguments[0];
            const finite = document.getAnimations().filter((a) => a.playState === 'running' && a.effect?.getComputedTiming().endTime !== Infinity);
            const bound = new Promise((resolve) => setTimeout(resolve, 3000));
            Promise.race([Promise.allSettled(finite.map((a) => a.finished)), bound]).then(() =>
              requestAnimationFrame(() => requestAnimationFrame(() => done(null))));
        )JS");
    }

    // Turns the title bar's mode button until the chosen mode is in force. After a turn that
    // changed the mode no colour is left fading: a control still mid-fade shows the previous
    // mode's colours for as long as the webview paints no frame.
    static void set_mode(WebDriverSession& wd, const std::string& mode) {
        const std::string button = el("header button[data-mode]");
        const std::string classes = "document.documentElement.classList";
        for (int i = 0; i < 3 && wd.execute("return " + button + ".dataset.mode;") != mode; ++i) {
            const Json dark_before = wd.execute("return " + classes + ".contains('dark');");
            wd.execute(button + ".click(); return true;");
            const Json dark_after = wd.execute("const m = " + button + ".dataset.mode;"
                                               " return m === 'system' ? matchMedia('(prefers-color-scheme: dark)').matches : m === 'dark';");
            if (dark_after == dark_before) continue;
            ASSERT_EQ(wait_for(wd, classes + ".contains('dark') === " + dark_after.dump()), true) << mode;
            // A control's own short colour transition (a card's hover glow) may still be on its way
            // for a moment; a fade stuck without frames stays for seconds.
            const std::string unfinished =
                "return document.getAnimations().filter((a) => /color|fill|stroke|box-shadow/.test(a.transitionProperty ?? '')"
                " && a.playState !== 'finished').map((a) => a.transitionProperty + ' of ' + a.effect.target.textContent.trim().slice(0, 24));";
            Json left = wd.execute(unfinished);
            for (int tries = 0; tries < 15 && left != Json::array(); ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                left = wd.execute(unfinished);
            }
            EXPECT_EQ(left, Json::array()) << mode;
        }
        const std::string dark = mode == "dark" ? "" : "!";
        ASSERT_EQ(wait_for(wd, dark + classes + ".contains('dark')"), true) << mode;
    }

    // Every visible button and tab's text against what lies beneath it, as "label: ratio" for
    // each one below 3:1. A colour left behind by the mode switch shows here as dark on dark.
    static Json unreadable_controls(WebDriverSession& wd) {
        return wd.execute(R"JS(
            const ink = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
            const paint = (colours) => {
              ink.globalCompositeOperation = 'copy';
              for (const c of colours) { ink.fillStyle = c; ink.fillRect(0, 0, 1, 1); ink.globalCompositeOperation = 'source-over'; }
              return [...ink.getImageData(0, 0, 1, 1).data.slice(0, 3)];
            };
            const luminance = (rgb) => {
              const [r, g, b] = rgb.map((v) => (v /= 255) <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
              return 0.2126 * r + 0.7152 * g + 0.0722 * b;
            };
            const beneath = (el) => {
              const layers = [];
              for (let e = el; e; e = e.parentElement) layers.unshift(getComputedStyle(e).backgroundColor);
              return [getComputedStyle(document.documentElement).getPropertyValue('--background'), ...layers];
            };
            const bad = [];
            for (const control of document.querySelectorAll('button, [role="tab"]')) {
              if (!control.checkVisibility({ opacityProperty: true, visibilityProperty: true })) continue;
              const walker = document.createTreeWalker(control, NodeFilter.SHOW_TEXT);
              for (let t = walker.nextNode(); t; t = walker.nextNode()) {
                const el = t.parentElement;
                const box = el.getBoundingClientRect();
                if (!t.textContent.trim() || box.width < 4 || box.height < 4 || !el.checkVisibility({ opacityProperty: true, visibilityProperty: true })) continue;
                const under = beneath(el);
                const a = luminance(paint(under)), b = luminance(paint([...under, getComputedStyle(el).color]));
                const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
                if (ratio < 3) bad.push(t.textContent.trim().slice(0, 24) + ': ' + ratio.toFixed(2));
              }
            }
            return bad;
        )JS");
    }

    static void shoot(WebDriverSession& wd, const std::string& name) {
        settle(wd);
        // A loaded machine's driver sometimes answers a screenshot with nothing: ask again.
        std::string png;
        for (int i = 0; i < 3 && png.size() < 8; ++i) png = wd.screenshot_png();
        ASSERT_GE(png.size(), 8u) << name << ": the driver gave no screenshot";
        EXPECT_EQ(png.substr(1, 3), "PNG") << name;
        const fs::path file = fs::path(ZELK_APP_PATH).parent_path() / "artifacts" / ("main-road-" + name + ".png");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << png;
    }

    // Shows a view from the rail: it opens, never the host's failure panel.
    static void open_view(WebDriverSession& wd, const std::string& id) {
        click(wd, "[data-pillar=\"" + id + "\"]");
        EXPECT_EQ(wait_for(wd, el("[data-view=\"" + id + "\"]") + " ? 'shown' : [...document.querySelectorAll('[role=\"alert\"] h2')]"
                               ".some((h) => h.textContent.includes(\"couldn't load\")) ? 'failed' : null"),
                  "shown")
            << id;
    }

    static int violations(WebDriverSession& wd) {
        const Json n = wd.execute("return document.documentElement.dataset.policyViolations ?? 'not counted';");
        return n.is_string() && n != "not counted" ? std::stoi(n.get<std::string>()) : -1;
    }

    TempDir tmp_;
    PrivateSessionBus bus_;
    std::map<std::string, std::string> env_;
};

TEST_F(MainRoad, FirstDayThroughEveryView) {
    {
        auto session = launch();
        ASSERT_TRUE(session);
        WebDriverSession& wd = *session;

        // First start: the system font folder is the one source, indexed before the window showed,
        // and the welcome opens on its native first step.
        const Json sources = cli("list_sources");
        ASSERT_EQ(sources.size(), 1u) << sources.dump();
        EXPECT_EQ(sources[0]["path"], fonts_dir().string());
        const int indexed = cli("library_stats")["fonts"].get<int>();
        EXPECT_GE(indexed, 20);
        const std::string welcome = el("[role=\"dialog\"][aria-label=\"Welcome to ZELK\"]");
        ASSERT_EQ(wait_for(wd, welcome + "?.querySelector('h2')?.textContent"), "Your fonts are ready");
        EXPECT_EQ(wd.execute("return !!" + button_named(welcome, "Add a font folder") + ";"), true);

        // Features this webview offers; the fallback of each one it lacks is taken once below.
        const Json offers = wd.execute(
            "return { adoptedStyleSheets: typeof CSSStyleSheet === 'function' && 'adoptedStyleSheets' in document,"
            " viewTransitions: typeof document.startViewTransition === 'function',"
            " mediaRecorder: typeof MediaRecorder === 'function',"
            " captureStream: typeof HTMLCanvasElement.prototype.captureStream === 'function' };");
        ASSERT_TRUE(offers.is_object()) << offers.dump();
        std::cout << "WebKitGTK offers:";
        for (const auto& [name, offered] : offers.items()) {
            std::cout << " " << name << (offered.get<bool>() ? " yes" : " no");
            RecordProperty(name, offered.get<bool>() ? "yes" : "no");
        }
        std::cout << std::endl;

        // Step 2 picks dark inside a view transition, or at once where there is none.
        wd.execute(button_named(welcome, "Next") + ".click(); return true;");
        ASSERT_EQ(wait_for(wd, "!!document.querySelector('[data-onboarding-step=\"2\"]:not([inert]) [data-mode-choice=\"dark\"]')"), true);
        wd.execute(el("[data-onboarding-step=\"2\"] [data-mode-choice=\"dark\"]") + ".click(); return true;");
        EXPECT_EQ(wait_for(wd, "document.documentElement.classList.contains('dark')"), true);
        if (!offers["viewTransitions"].get<bool>()) std::cout << "view transitions missing: the mode changed without one\n";
        for (int step = 3; step <= 5; ++step) {
            wd.execute(button_named(welcome, "Next") + ".click(); return true;");
            ASSERT_EQ(wait_for(wd, "!!document.querySelector('[data-onboarding-step=\"" + std::to_string(step) + "\"]:not([inert])')"), true);
        }
        wd.execute(button_named(welcome, "Get started") + ".click(); return true;");
        ASSERT_EQ(wait_for(wd, "!document.querySelector('[data-onboarding]')"), true);
        for (int i = 0; i < 100 && cli("get_setting", {{"key", "onboarding-complete"}}) != "true"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(cli("get_setting", {{"key", "onboarding-complete"}}), "true");

        // The Library counts what the catalog holds, as the command line reads it.
        const Json catalog = cli("list_fonts", {{"limit", 50000}});
        EXPECT_EQ(static_cast<int>(catalog.size()), indexed);
        EXPECT_EQ(wait_for(wd, "document.querySelector('[data-font-card]') && " + el("[data-library-count]") + ".textContent"),
                  "· " + std::to_string(indexed) + " fonts");
        Json cubic;
        for (const auto& f : catalog)
            if (f["familyName"] == "Zelk Cubic") cubic = f;
        ASSERT_TRUE(cubic.is_object()) << catalog.dump();
        const std::string cubic_id = cubic["id"];

        // A card is set in its own face, whose file comes through the asset protocol.
        const Json card = card_face_widths(wd, cubic_id);
        if (offers["adoptedStyleSheets"].get<bool>()) {
            EXPECT_NE(card.value("rule", "").find("asset://localhost/"), std::string::npos) << card.dump();
            EXPECT_EQ(card.value("status", ""), "loaded") << card.dump();
            EXPECT_NE(card.value("own", 0), card.value("fallback", 0)) << card.dump();
        } else {
            // Without adoptable sheets no preview face is made: the card keeps the interface face.
            EXPECT_EQ(card.value("status", ""), "none") << card.dump();
            EXPECT_EQ(card.value("own", 0), card.value("fallback", 0)) << card.dump();
            std::cout << "adopted style sheets missing: cards kept the interface face\n";
        }

        // Search narrows the grid to the face it names.
        wd.execute(type_into("input[placeholder='Search fonts…']", "cubic") + " return true;");
        EXPECT_EQ(wait_for(wd, el("[data-library-count]") + ".textContent === '· 1 font' && "
                               "[...document.querySelectorAll('[data-font-card]')].map((c) => c.dataset.fontCard)"),
                  Json::array({cubic_id}));

        // The detail panel shows the catalog's record of the face.
        click(wd, "[data-font-card=" + q(cubic_id) + "]");
        const std::string panel = "[data-detail-panel=" + q(cubic_id) + "]";
        ASSERT_EQ(wait_for(wd, "!!" + el(panel + " [data-property=\"Glyphs\"]")), true);
        const auto shown = [&](const std::string& selector) { return wd.execute("return " + el(panel + " " + selector) + ".textContent;"); };
        EXPECT_EQ(shown("[data-detail-name]"), cubic["fullName"]);
        EXPECT_EQ(shown("[data-property=\"Units/em\"]"), std::to_string(cubic["unitsPerEm"].get<int>()));
        EXPECT_EQ(shown("[data-property=\"Glyphs\"]"), std::to_string(cubic["numGlyphs"].get<int>()));

        // A favorite made in the panel is in the catalog.
        click(wd, panel + " button[aria-label=\"Add to favorites\"]");
        EXPECT_TRUE(wait_for(wd, toast_with("Added to favorites")).is_string());
        EXPECT_EQ(cli("is_favorite", {{"fontId", cubic_id}}), true);

        // Overlays of the Library: focus mode, the waterfall and the card's menu.
        click(wd, panel + " button[title=\"Open in Focus mode (full-screen preview)\"]");
        ASSERT_EQ(wait_for(wd, "!!" + el("[data-focus-mode=" + q(cubic_id) + "]")), true);
        settle(wd);
        click(wd, "[data-focus-mode] button[aria-label=\"Close (Esc)\"]");
        ASSERT_EQ(wait_for(wd, "!document.querySelector('[data-focus-mode]')"), true);
        click(wd, "button[aria-label=\"Waterfall view\"]");
        ASSERT_EQ(wait_for(wd, "!!" + el("[data-waterfall-row]")), true);
        settle(wd);
        click(wd, "button[aria-label=\"Close waterfall\"]");
        ASSERT_EQ(wait_for(wd, "!document.querySelector('[data-waterfall]')"), true);

        // A static collection made in the rail and filled from the card's menu is in the catalog.
        click(wd, "[aria-label=\"New static collection\"]");
        ASSERT_EQ(wait_for(wd, "!!document.querySelector('input[placeholder=\"Collection name…\"]')"), true);
        wd.execute(type_into("input[placeholder='Collection name…']", "Picks") +
                   " el.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })); return true;");
        ASSERT_EQ(wait_for(wd, "[...document.querySelectorAll('[data-collection]')].some((r) => r.textContent.includes('Picks'))"), true);
        wd.execute("const card = document.querySelector('[data-font-card]'); const box = card.getBoundingClientRect();"
                   "card.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2,"
                   " clientX: box.left + 20, clientY: box.top + 20 })); return true;");
        const std::string item = "[...document.querySelectorAll('[role=\"menuitem\"]')].find((b) => b.textContent.trim() === ";
        ASSERT_EQ(wait_for(wd, "!!(" + item + "'Add to collection'))"), true);
        settle(wd);
        wd.execute(item + "'Add to collection').click(); return true;");
        ASSERT_EQ(wait_for(wd, "!!(" + item + "'Picks'))"), true);
        wd.execute(item + "'Picks').click(); return true;");
        EXPECT_TRUE(wait_for(wd, toast_with("Added to collection")).is_string());
        const Json collections = cli("list_collections", {{"parentId", nullptr}});
        ASSERT_EQ(collections.size(), 1u) << collections.dump();
        EXPECT_EQ(collections[0]["name"], "Picks");
        const Json members = cli("list_collection_fonts", {{"collectionId", collections[0]["id"]}});
        ASSERT_EQ(members.size(), 1u) << members.dump();
        EXPECT_EQ(members[0]["id"], cubic_id);
        wd.execute(type_into("input[placeholder='Search fonts…']", "") + " return true;");

        // The shell's overlays: the command palette and the guides.
        wd.execute(key("k", true));
        ASSERT_EQ(wait_for(wd, "!!" + el("[data-palette] [data-palette-count]")), true);
        settle(wd);
        wd.execute(key("Escape"));
        ASSERT_EQ(wait_for(wd, "!document.querySelector('[data-palette]')"), true);
        click(wd, "header button[aria-label=\"Guides (?)\"]");
        ASSERT_EQ(wait_for(wd, "!!" + el("[data-guides] [data-guide-step]")), true);
        settle(wd);
        wd.execute(key("Escape"));
        ASSERT_EQ(wait_for(wd, "!document.querySelector('[data-guides]')"), true);

        // Every view opens, in light and in dark.
        for (const char* view : kViews) {
            open_view(wd, view);
            for (const char* mode : {"light", "dark"}) {
                set_mode(wd, mode);
                shoot(wd, std::string(view) + "-" + mode);
                EXPECT_EQ(unreadable_controls(wd), Json::array()) << view << " in " << mode;
            }
        }

        // The Studio's sweep recording, where this webview cannot record, says so.
        if (!offers["mediaRecorder"].get<bool>() || !offers["captureStream"].get<bool>()) {
            open_view(wd, "studio");
            click(wd, "[data-picker-family=\"Zelk Flex\"] > button");
            ASSERT_EQ(wait_for(wd, "!!document.querySelector('[data-picker-family=\"Zelk Flex\"] [data-picker-font]')"), true);
            wd.execute(el("[data-picker-family=\"Zelk Flex\"] [data-picker-font]") + ".click(); return true;");
            click(wd, "[data-tab=\"export\"]");
            ASSERT_EQ(wait_for(wd, "!!" + el("[data-sweep] button") + " && !" + el("[data-sweep] button") + ".disabled"), true);
            wd.execute(el("[data-sweep] button") + ".click(); return true;");
            EXPECT_TRUE(wait_for(wd, toast_with("Recording unsupported")).is_string());
            std::cout << "recording missing: the sweep reported \"Recording unsupported\"\n";
        }

        // The Market without any catalogue service: the built-in lists answer; a card's details open.
        open_view(wd, "marketplace");
        ASSERT_EQ(wait_for(wd, "!!" + el("[data-market-card]")), true)
            << wd.execute("return " + el("[data-view=\"marketplace\"]") + ".textContent;").dump();
        click(wd, "[data-market-card]");
        ASSERT_EQ(wait_for(wd, "!!" + el("[data-market-dialog]")), true);
        settle(wd);
        click(wd, "[data-market-dialog] button[aria-label=\"Close\"]");
        ASSERT_EQ(wait_for(wd, "!document.querySelector('[data-market-dialog]')"), true);

        // A font copied into the source folder, then Rescan in Settings: one more font.
        open_view(wd, "settings");
        ASSERT_TRUE(make_tiny_font(tmp_ / "Newcomer.ttf", "Zelk Newcomer"));
        fs::copy_file(tmp_ / "Newcomer.ttf", fonts_dir() / "Newcomer.ttf");
        ASSERT_EQ(wait_for(wd, "!!" + button_named(el("[data-settings-card=\"library\"]"), "Rescan library")), true);
        wd.execute(button_named(el("[data-settings-card=\"library\"]"), "Rescan library") + ".click(); return true;");
        const Json rescanned = wait_for(wd, toast_with("Library rescanned"));
        ASSERT_TRUE(rescanned.is_string());
        EXPECT_NE(rescanned.get<std::string>().find("+1 font"), std::string::npos) << rescanned.dump();
        EXPECT_EQ(rescanned.get<std::string>().find("+1 fonts"), std::string::npos) << rescanned.dump();
        EXPECT_EQ(cli("library_stats")["fonts"].get<int>(), indexed + 1);

        // A second launch with a font file hands it to this window, which shows the Library.
        const auto second = run_process({ZELK_APP_PATH, (fonts_dir() / "Newcomer.ttf").string()}, env_);
        EXPECT_EQ(second.exit_code, 0) << second.err;
        const Json opened = wait_for(wd, toast_with("Opened font"));
        ASSERT_TRUE(opened.is_string());
        EXPECT_NE(opened.get<std::string>().find("Newcomer.ttf"), std::string::npos) << opened.dump();
        EXPECT_EQ(wait_for(wd, "!!" + el("[data-view=\"viewer\"]") + " && " + el("[data-pillar=\"viewer\"]") + ".ariaCurrent === 'page'"),
                  true);

        // Not one content-security violation through every view and overlay.
        EXPECT_EQ(violations(wd), 0);
        close(wd);
    }
}

TEST_F(MainRoad, ARestartKeepsWhatTheUserChose) {
    cli("set_setting", {{"input", {{"key", "onboarding-complete"}, {"value", "true"}}}});
    std::string sidebar_font_id;
    {
        auto session = launch();
        ASSERT_TRUE(session);
        WebDriverSession& wd = *session;
        // Theme and language in Settings, the rail's font from the Lab, then the rail's width,
        // the mode, and the Lab as the last view.
        open_view(wd, "settings");
        ASSERT_EQ(wait_for(wd, "!!" + button_named(el("[data-settings-card=\"appearance\"]"), "Ocean")), true);
        wd.execute(button_named(el("[data-settings-card=\"appearance\"]"), "Ocean") + ".click(); return true;");
        EXPECT_EQ(wait_for(wd, "document.documentElement.dataset.theme === 'ocean'"), true);
        wd.execute("const s = " + el("select[aria-label=\"Language\"]") +
                   "; s.value = 'de'; s.dispatchEvent(new Event('change', { bubbles: true })); return true;");
        EXPECT_EQ(wait_for(wd, "document.documentElement.lang === 'de'"), true);
        open_view(wd, "lab");
        click(wd, "[data-picker-family] > button");
        click(wd, "[data-picker-font]");
        click(wd, "[data-sidebar-font=\"use\"]");
        ASSERT_EQ(wait_for(wd, "!!" + el("[data-sidebar-font=\"used\"]")), true);
        for (int i = 0; i < 100 && cli("get_setting", {{"key", "sidebarFontId"}}) == ""; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sidebar_font_id = cli("get_setting", {{"key", "sidebarFontId"}});
        EXPECT_FALSE(sidebar_font_id.empty());
        click(wd, "nav[aria-label=\"Views\"] > button[aria-expanded=\"true\"]");
        EXPECT_EQ(wait_for(wd, el("nav[aria-label=\"Views\"]") + ".dataset.collapsed === 'true'"), true);
        set_mode(wd, "dark");
        for (int i = 0; i < 100 && cli("get_setting", {{"key", "lastPillar"}}) != "lab"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(cli("get_setting", {{"key", "themeId"}}), "ocean");
        EXPECT_EQ(cli("get_setting", {{"key", "zelk-locale"}}), "de");

        EXPECT_EQ(violations(wd), 0);
        close(wd);
    }

    // The next start brings everything back before any user action.
    auto session = launch();
    ASSERT_TRUE(session);
    WebDriverSession& wd = *session;
    EXPECT_EQ(wait_for(wd, "!!" + el("[data-view=\"lab\"]") + " && " + el("[data-pillar=\"lab\"]") + ".ariaCurrent === 'page'"), true);
    EXPECT_EQ(wd.execute("return document.documentElement.dataset.theme;"), "ocean");
    EXPECT_EQ(wd.execute("return " + el("header button[data-mode]") + ".dataset.mode;"), "dark");
    EXPECT_EQ(wd.execute("return document.documentElement.classList.contains('dark');"), true);
    EXPECT_EQ(wait_for(wd, "document.documentElement.lang === 'de'"), true);
    const std::string rail = el("nav[aria-label=\"Views\"]");
    EXPECT_EQ(wd.execute("return " + rail + ".dataset.collapsed;"), "true");
    settle(wd);
    EXPECT_EQ(wd.execute("return " + rail + ".getBoundingClientRect().width;"), 48);
    // Widened again, the rail's labels are set in the chosen face.
    wd.execute(rail + ".querySelector(':scope > button[aria-expanded=\"false\"]').click(); return true;");
    EXPECT_NE(wait_for(wd, el("[data-pillar=\"viewer\"] span:last-child") + "?.style.fontFamily"), nullptr);
    EXPECT_NE(wd.execute("return " + el("[data-pillar=\"viewer\"] span:last-child") + ".style.fontFamily;").get<std::string>().find(
                  "zelk-" + sidebar_font_id.substr(0, 16)),
              std::string::npos);
    EXPECT_EQ(violations(wd), 0);
    close(wd);
}

}  // namespace
}  // namespace zelk::test
