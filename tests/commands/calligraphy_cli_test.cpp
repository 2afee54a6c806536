// The calligraphy commands through zelk-cli on a catalog scanned from a test font.
#include <gtest/gtest.h>

#include "base/json.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

namespace fs = std::filesystem;

// Every step talks to the same catalog on disk: `parse` yields the font id, `add_source` and
// `scan_library` fill the catalog, and only then can the trace call find the font by that id.
TEST(CalligraphyCli, RendersAndTracesScannedFonts) {
    TempDir dir;
    // Both the XDG and the Windows variable names point into the temp dir, so all calls given
    // `env` share one set of folders there.
    const std::map<std::string, std::string> env{{"HOME", dir / "home"},           {"XDG_DATA_HOME", dir / "data"},
                                                 {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_CACHE_HOME", dir / "cache"},
                                                 {"XDG_STATE_HOME", dir / "state"},   {"XDG_RUNTIME_DIR", dir / "run"},
                                                 {"APPDATA", dir / "roaming"},        {"LOCALAPPDATA", dir / "local"}};
    fs::create_directories(dir / "fonts");
    fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / "static.ttf", dir / "fonts" / "static.ttf");
    auto invoke = [&](const std::string& name, const Json& payload) {
        return run_cli_invoke(dir.path(), name, payload.dump(), env);
    };
    auto parsed = run_process({ZELK_CLI_PATH, "parse", (dir / "fonts" / "static.ttf").string()});
    ASSERT_EQ(parsed.exit_code, 0) << parsed.err;
    // The id is read from the `parse` output, so the trace below also checks that the scan stored
    // the font under that same id.
    const std::string id = Json::parse(parsed.out)[0]["id"];
    ASSERT_EQ(invoke("add_source", {{"path", (dir / "fonts").string()}, {"recursive", true}}).exit_code, 0);
    ASSERT_EQ(invoke("scan_library", Json::object()).exit_code, 0);

    const Json round{{"kind", "circular"}, {"diameter", 20}};
    auto i = invoke("calligraphy_render", {{"character", "I"}, {"nib", round}});
    ASSERT_EQ(i.exit_code, 0) << i.err;
    EXPECT_EQ(Json::parse(i.out)["width"], 161.0);
    auto o = invoke("calligraphy_trace_glyph", {{"id", id}, {"codepoint", 111}, {"nib", round}, {"penAngle", 10}});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    // Codepoint 111 is `o`, which the fixture font draws as a plain square with a side of 100.
    EXPECT_NE(Json::parse(o.out)["svg"].get<std::string>().find("M 0.0 0.0 L 100.0 0.0 L 100.0 100.0 L 0.0 100.0 Z"),
              std::string::npos);
    // A space has no outline: the call answers JSON null, printed with a newline.
    EXPECT_EQ(invoke("calligraphy_trace_glyph", {{"id", id}, {"codepoint", 32}, {"nib", round}}).out, "null\n");
    // 1e39 is a valid JSON number and fits a double, but the largest float is about 3.4e38.
    auto bad = invoke("calligraphy_render", {{"character", "I"}, {"nib", {{"kind", "circular"}, {"diameter", 1e39}}}});
    EXPECT_NE(bad.exit_code, 0);
    EXPECT_EQ(bad.err, "invalid args `nib` for command `calligraphy_render`: invalid value: `diameter` is not a finite "
                       "single-precision number\n");
}

}  // namespace
}  // namespace zelk::test
