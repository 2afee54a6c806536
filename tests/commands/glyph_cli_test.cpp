// Glyph pictures through zelk-cli on a catalog scanned from the test fonts.
#include <gtest/gtest.h>

#include "base/json.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

namespace fs = std::filesystem;

// Builds a catalog in a temp directory and asks the command-line program for glyph pictures from
// it. The constructor copies three fixtures, parses each to learn its font ids, then registers the
// folder as a source and scans it, so the tests can pass those ids back. Commands are separate
// runs that share one data directory and one env map, which lets a later run see what an earlier
// one stored. A wrong exit code is recorded without ending the test.
struct GlyphCli {
    TempDir dir;
    // Declared after dir because its initializer reads dir.
    std::map<std::string, std::string> env{{"HOME", dir / "home"},         {"XDG_DATA_HOME", dir / "data"},
                                           {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_CACHE_HOME", dir / "cache"},
                                           {"XDG_STATE_HOME", dir / "state"},   {"XDG_RUNTIME_DIR", dir / "run"},
                                           {"APPDATA", dir / "roaming"},        {"LOCALAPPDATA", dir / "local"}};
    std::map<std::string, std::string> ids;  // fixture name (with "#1" for a second face) to font id

    GlyphCli() {
        fs::create_directories(dir / "fonts");
        for (const char* name : {"grid.ttf", "duo.ttc", "static.ttf"}) {
            fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / name, dir / "fonts" / name);
            auto parsed = run_process({ZELK_CLI_PATH, "parse", (dir / "fonts" / name).string()});
            EXPECT_EQ(parsed.exit_code, 0) << parsed.err;
            auto faces = Json::parse(parsed.out);
            for (std::size_t i = 0; i < faces.size(); ++i) {
                ids[std::string(name) + (i ? "#" + std::to_string(i) : "")] = faces[i]["id"].get<std::string>();
            }
        }
        ok("add_source", {{"path", (dir / "fonts").string()}, {"recursive", true}});
        ok("scan_library");
    }
    ProcessResult invoke(const std::string& name, const Json& payload) {
        return run_cli_invoke(dir.path(), name, payload.dump(), env);
    }
    Json ok(const std::string& name, const Json& payload = Json::object()) {
        auto r = invoke(name, payload);
        EXPECT_EQ(r.exit_code, 0) << name << " " << payload << ": " << r.err;
        return r.exit_code == 0 ? Json::parse(r.out) : Json();
    }
    std::string fails(const std::string& name, const Json& payload) {
        auto r = invoke(name, payload);
        EXPECT_NE(r.exit_code, 0) << r.out;
        return r.err;
    }
};

TEST(GlyphCli, RendersScannedFonts) {
    GlyphCli c;
    // One face each from grid.ttf and static.ttf and two from duo.ttc.
    ASSERT_EQ(c.ids.size(), 4u);
    EXPECT_EQ(c.ids["duo.ttc#1"], c.ids["duo.ttc"] + "#1");
    // Face 1 of the collection has the wide A (900 units), face 0 the narrow one (400).
    EXPECT_EQ(c.ok("render_glyph", {{"id", c.ids["duo.ttc"]}, {"gid", 2}, {"size", 10}})["width"], 4);
    // Both widths fit a scale of 1000 units to the em: 400 * 10 / 1000 = 4 and 900 * 10 / 1000 =
    // 9.
    EXPECT_EQ(c.ok("render_glyph", {{"id", c.ids["duo.ttc#1"]}, {"gid", 2}, {"size", 10}})["width"], 9);

    // A glyph id that gives no picture yields null in its place, so answers still line up with the
    // ids asked for.
    auto list = c.ok("render_glyphs", {{"id", c.ids["grid.ttf"]}, {"gids", {36, 99999, 37}}});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].is_object());
    EXPECT_TRUE(list[1].is_null());
    EXPECT_TRUE(list[2].is_object());
    // With no glyphs to draw, an unknown font id is not an error.
    EXPECT_EQ(c.ok("render_glyphs", {{"id", "unknown"}, {"gids", Json::array()}}), Json::array());
}

TEST(GlyphCli, Failures) {
    GlyphCli c;
    EXPECT_EQ(c.fails("render_glyph", {{"id", "unknown"}, {"gid", 1}}), "font not found: unknown\n");
    // No scan follows the removal, so the catalog still knows the id and the failure comes from
    // opening the file.
    fs::remove(c.dir / "fonts" / "static.ttf");
    EXPECT_EQ(c.fails("render_glyph", {{"id", c.ids["static.ttf"]}, {"gid", 2}}),
              "io error: No such file or directory (os error 2)\n");
    // The pair is the wrong way round, number before tag. Only the start of the message is
    // compared, since the parser's detail follows it.
    auto text = c.fails("render_glyph", {{"id", c.ids["grid.ttf"]}, {"gid", 1}, {"variations", {{700, "wght"}}}});
    EXPECT_EQ(text.rfind("invalid args `variations` for command `render_glyph`: ", 0), 0u) << text;
}

}  // namespace
}  // namespace zelk::test
