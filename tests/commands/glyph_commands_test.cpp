// render_glyph and render_glyphs through the dispatcher on catalog rows that point at fixtures.
#include <gtest/gtest.h>

#include "font_cache/font_cache.h"
#include "support/files.h"
#include "support/library_fixture.h"
#include "support/png_picture.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;

// Runs the glyph commands in process on catalog rows written by hand instead of by a scan. A test
// calls add to copy a fixture into the library folder and store a row that points at the copy,
// then passes the returned id to render_glyph or render_glyphs. The font cache outlives a single
// fixture object, so it is emptied before and after each test to keep loaded fonts from passing
// between them.
struct GlyphCommands : testing::Test {
    test::LibraryFixture lib;
    GlyphCommands() { font_cache::invalidate_all(); }
    ~GlyphCommands() override { font_cache::invalidate_all(); }

    // A catalog row for a copy of the fixture.
    std::string add(const std::string& fixture, const std::string& id) {
        auto path = lib.dir / fixture;
        // copy_file fails when the target exists, so the check lets one fixture back several rows
        // with different ids.
        if (!fs::exists(path)) fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / fixture, path);
        auto row = test::sample_font(id, fixture);
        row.path = path.string();
        lib.add_fonts({row});
        return id;
    }
};

TEST_F(GlyphCommands, SizeDefaultsTo48AndVariationsToTheDefaultInstance) {
    auto id = add("avar.ttf", std::string(64, 'a'));
    auto at48 = lib.ok("render_glyph", Json{{"id", id}, {"gid", 5}, {"size", 48}}.dump());
    ASSERT_TRUE(at48.is_object());
    // Looks at the member that comes first, so the order in the answer matters and not just its
    // content.
    EXPECT_EQ(at48.begin().key(), "data");
    EXPECT_EQ(lib.ok("render_glyph", Json{{"id", id}, {"gid", 5}}.dump()), at48);
    EXPECT_EQ(lib.ok("render_glyph", Json{{"id", id}, {"gid", 5}, {"size", nullptr}}.dump()), at48);
    // Null and an empty list both have to give the same picture as leaving the key out.
    for (const Json& none : {Json(nullptr), Json::array()}) {
        EXPECT_EQ(lib.ok("render_glyph", Json{{"id", id}, {"gid", 5}, {"variations", none}}.dump()), at48);
    }
    auto at96 = lib.ok("render_glyph", Json{{"id", id}, {"gid", 5}, {"size", 96}}.dump());
    EXPECT_EQ(at96["height"], 68);
    // Written as text because a braced list of pairs that begin with strings would become a JSON
    // object, not the list of [tag, value] pairs the command takes.
    auto bold = lib.ok("render_glyph", R"({"id":")" + id + R"(","gid":5,"variations":[["wght",900],["wdth",87.5]]})");
    EXPECT_GT(bold["width"].get<int>(), at48["width"].get<int>());
}

TEST_F(GlyphCommands, GlyphListAnswersOneEntryPerId) {
    auto id = add("grid.ttf", std::string(64, 'g'));
    // Glyph 36 is asked for twice and gets two entries: the answer follows the request position by
    // position, without merging duplicates or dropping the id that has no picture.
    auto list = lib.ok("render_glyphs", Json{{"id", id}, {"gids", {36, 99999, 37, 36}}, {"size", 100}}.dump());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]["width"], 36);
    EXPECT_TRUE(list[1].is_null());
    EXPECT_EQ(list[2]["width"], 37);
    EXPECT_EQ(list[3], list[0]);
    EXPECT_EQ(list[0], lib.ok("render_glyph", Json{{"id", id}, {"gid", 36}, {"size", 100}}.dump()));
    EXPECT_EQ(lib.ok("render_glyphs", R"({"id":"not in the catalog","gids":[]})"), Json::array());
}

TEST_F(GlyphCommands, CatalogAndFileFailures) {
    EXPECT_EQ(lib.fails("render_glyph", R"({"id":"nope","gid":1})"), "font not found: nope");
    EXPECT_EQ(lib.fails("render_glyphs", R"({"id":"nope","gids":[1]})"), "font not found: nope");
    auto id = add("static.ttf", std::string(64, 's'));
    // Nothing has rendered this font yet and the cache starts empty, so the command has to go to
    // the missing file.
    fs::remove(lib.dir / "static.ttf");
    EXPECT_EQ(lib.fails("render_glyph", Json{{"id", id}, {"gid", 2}}.dump()),
              "io error: No such file or directory (os error 2)");
}

TEST_F(GlyphCommands, ArgumentErrorsNameTheirKey) {
    // The id "x" is in no row, yet the errors are about arguments, so these are checked before the
    // catalog lookup. 4294967296 is 2^32, one more than an unsigned 32-bit number holds. The list
    // forms cover a missing value, a swapped pair, a third element and a bare tag.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"gid":1})", "`id`"},
        {R"({"id":"x"})", "`gid`"},
        {R"({"id":"x","gid":-1})", "`gid`"},
        {R"({"id":"x","gid":1.5})", "`gid`"},
        {R"({"id":"x","gid":4294967296})", "`gid`"},
        {R"({"id":"x","gid":1,"size":"big"})", "`size`"},
        {R"({"id":"x","gid":1,"variations":{}})", "`variations`"},
        {R"({"id":"x","gid":1,"variations":[["wght"]]})", "`variations`"},
        {R"({"id":"x","gid":1,"variations":[[700,"wght"]]})", "`variations`"},
        {R"({"id":"x","gid":1,"variations":[["wght",700,1]]})", "`variations`"},
        {R"({"id":"x","gid":1,"variations":["wght"]})", "`variations`"},
    };
    for (const auto& [payload, key] : cases) {
        auto text = lib.fails("render_glyph", payload);
        EXPECT_EQ(text.rfind(std::string("invalid args ") + key + " for command `render_glyph`: ", 0), 0u) << text;
    }
    // One element of the wrong type refuses the whole list.
    auto text = lib.fails("render_glyphs", R"({"id":"x","gids":[1,"2"]})");
    EXPECT_EQ(text.rfind("invalid args `gids` for command `render_glyphs`: ", 0), 0u) << text;
}

}  // namespace
}  // namespace zelk::commands
