#pragma once
// What every real-window test needs beside the WebDriver session: whether a window can be
// driven here, an environment of private folders, a bounded wait on a page expression, and a
// catalog read through zelk-cli.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "base/json.h"
#include "support/process.h"
#include "support/webdriver.h"

namespace zelk::test {

inline bool gui_available() {
    return std::getenv("DISPLAY") && run_process({"/bin/sh", "-c", "command -v WebKitWebDriver"}).exit_code == 0;
}

// Every folder the app reads or writes, below `root`, and the private session bus at `bus_address`:
// the user's own folders and session are never touched.
inline std::map<std::string, std::string> private_app_env(const std::filesystem::path& root,
                                                          const std::string& bus_address) {
    return {{"DBUS_SESSION_BUS_ADDRESS", bus_address},     {"APPDATA", (root / "appdata").string()},
            {"LOCALAPPDATA", (root / "local").string()},   {"WINDIR", (root / "windows").string()},
            {"XDG_CONFIG_HOME", (root / "config").string()}, {"XDG_DATA_HOME", (root / "data").string()},
            {"XDG_STATE_HOME", (root / "state").string()}, {"XDG_CACHE_HOME", (root / "cache").string()},
            {"HOME", (root / "home").string()}};
}

// Polls a page script until it returns something other than null, for a bounded while.
inline Json wait_for_script(WebDriverSession& wd, const std::string& script) {
    Json v;
    for (int i = 0; i < 300; ++i) {
        v = wd.execute(script);
        if (!v.is_null() && !(v.is_object() && v.contains("error"))) return v;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A page that stopped answering (its web process gone) would look like a condition never met.
    if (v.is_object() && v.contains("error")) std::cerr << "the page did not answer: " << v.dump() << std::endl;
    return nullptr;
}

// Polls a page expression until it is neither null nor false.
inline Json wait_for(WebDriverSession& wd, const std::string& expression) {
    return wait_for_script(wd, "return (" + expression + ") || null;");
}

// A font card's sample in its own preview face beside a copy in the interface face: the face's
// @font-face rule, its load status ("none" when no face was made) and the two widths.
inline Json card_face_widths(WebDriverSession& wd, const std::string& font_id) {
    return wd.execute_async("const id = " + Json(font_id).dump() + ";" + R"JS(
        const done = arguments[0];
        const sample = document.querySelector(`[data-font-card="${id}"] [data-card-sample]`);
        const family = `zelk-${id}`;
        const rules = [...(document.adoptedStyleSheets ?? [])].flatMap((s) => [...s.cssRules]).map((r) => r.cssText);
        const rule = rules.find((r) => r.includes(family)) ?? '';
        document.fonts.load(`28px "${family}"`).then(() => {
          const face = [...document.fonts].find((f) => f.family.replace(/"/g, '') === family);
          const plain = sample.cloneNode(true);
          plain.style.fontFamily = 'var(--font-sans)';
          plain.style.position = 'absolute';
          sample.parentElement.append(plain);
          const result = { rule, status: face ? face.status : 'none', own: sample.scrollWidth, fallback: plain.scrollWidth };
          plain.remove();
          done(result);
        }, (e) => done({ status: String(e) }));
    )JS");
}

inline Json invoke_cli(const std::filesystem::path& data_dir, const std::string& command, const Json& args) {
    auto r = run_cli_invoke(data_dir.string(), command, args.dump());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return Json::parse(r.out, nullptr, false);
}

}  // namespace zelk::test
