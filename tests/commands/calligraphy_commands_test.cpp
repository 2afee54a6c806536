// calligraphy_render and calligraphy_trace_glyph through the dispatcher, and reading the nib.
#include <gtest/gtest.h>

#include "commands/calligraphy_commands.h"
#include "font_cache/font_cache.h"
#include "support/library_fixture.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;

// The font cache outlives a single test, so it is emptied before and after each one. Otherwise a
// face loaded by one test could answer for a file that another test has replaced or removed.
struct CalligraphyCommands : testing::Test {
    test::LibraryFixture lib;
    CalligraphyCommands() { font_cache::invalidate_all(); }
    ~CalligraphyCommands() override { font_cache::invalidate_all(); }

    // Puts a catalog row on a real font file. The file is copied only the first time, so a second
    // call with a different id gives two rows for one file, and the row's path is overwritten to
    // point at the copy.
    std::string add(const std::string& fixture, const std::string& id) {
        auto path = lib.dir / fixture;
        if (!fs::exists(path)) fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / fixture, path);
        auto row = test::sample_font(id, fixture);
        row.path = path.string();
        lib.add_fonts({row});
        return id;
    }
};

// The accepted rows show that `kind` may stand anywhere and that members foreign to the chosen
// kind are ignored even when mistyped: `"major":"x"` does not hurt a circular nib. A repeated
// member is refused even if both values agree, as with the doubled `kind`.
TEST(ReadNib, Table) {
    // The nib as its JSON text, and the argument error it gives ("" when it reads).
    const std::pair<const char*, const char*> cases[] = {
        {R"({"kind":"circular","diameter":20})", ""},
        {R"({"diameter":20,"kind":"circular","extra":[1,{"a":2}],"major":"x"})", ""},
        {R"({"major":20,"minor":5,"angle":30,"kind":"elliptical"})", ""},
        {R"({"kind":"rectangular","width":30,"height":3,"angle":0})", ""},
        {R"({"diameter":20})", "missing field `kind`"},
        {R"({"kind":"square","diameter":20})",
         "unknown variant `square`, expected one of `circular`, `elliptical`, `rectangular`"},
        {R"({"kind":7,"diameter":20})", "invalid type: integer `7`, expected variant identifier"},
        {R"({"kind":"circular"})", "missing field `diameter`"},
        {R"({"kind":"elliptical","major":20,"angle":0})", "missing field `minor`"},
        {R"({"kind":"circular","diameter":20,"diameter":30})", "duplicate field `diameter`"},
        {R"({"kind":"circular","kind":"circular","diameter":20})", "duplicate field `kind`"},
        {R"({"kind":"circular","diameter":"20"})", "invalid type: string \"20\", expected f32"},
        {R"({"kind":"circular","diameter":null})", "invalid type: null, expected f32"},
        {R"({"kind":"circular","diameter":1e39})", "invalid value: `diameter` is not a finite single-precision number"},
        {R"({"kind":"rectangular","width":30,"height":-1e39,"angle":0})",
         "invalid value: `height` is not a finite single-precision number"},
        {R"(["circular",20])", "invalid type: sequence, expected internally tagged enum NibSpec"},
    };
    // `read_nib` returns either a nib or the error text. A null `reason` means the nib was read,
    // which the table writes as an empty string.
    for (const auto& [text, error] : cases) {
        auto read = read_nib(text);
        auto* reason = std::get_if<std::string>(&read);
        EXPECT_EQ(reason ? *reason : "", error) << text;
    }
    // The members come out of order and have three different values, so a mix-up of width, height
    // and angle would show.
    auto read = read_nib(R"({"width":30,"angle":45,"height":3,"kind":"rectangular"})");
    auto* nib = std::get_if<glyph::NibSpec>(&read);
    ASSERT_TRUE(nib);
    auto rect = std::get<glyph::RectangularNib>(*nib);
    EXPECT_EQ(rect.width, 30.0f);
    EXPECT_EQ(rect.height, 3.0f);
    EXPECT_EQ(rect.angle, 45.0f);
}

// Three outcomes are kept apart: a document for a character that can be drawn, null for one that
// cannot, and an error for an empty string.
TEST_F(CalligraphyCommands, RenderAnswersTheDocumentOrNull) {
    auto i = lib.ok("calligraphy_render", R"({"character":"I","nib":{"kind":"circular","diameter":20}})");
    ASSERT_TRUE(i.is_object());
    // The first eight characters are `{"svg":"`, which fixes `svg` as the first member of the
    // reply.
    EXPECT_EQ(i.dump().substr(0, 8), R"({"svg":")");
    EXPECT_EQ(i["width"], 161.0);
    EXPECT_EQ(i["height"], 860.0);
    EXPECT_NE(i["svg"].get<std::string>().find("stroke-width=\"20.0\""), std::string::npos);
    // Two rules in one comparison: only the first character of `Abc` is drawn, and a null
    // `penAngle` gives the same document as an explicit 45.
    EXPECT_EQ(lib.ok("calligraphy_render", R"({"character":"Abc","nib":{"kind":"circular","diameter":9},"penAngle":45})"),
              lib.ok("calligraphy_render", R"({"character":"A","nib":{"kind":"circular","diameter":9},"penAngle":null})"));
    EXPECT_TRUE(lib.ok("calligraphy_render", R"({"character":"b","nib":{"kind":"circular","diameter":9}})").is_null());
    EXPECT_EQ(lib.fails("calligraphy_render", R"({"character":"","nib":{"kind":"circular","diameter":9}})"),
              "calligraphy_render requires a non-empty character string");
}

// Each payload has one bad or absent argument. An error inside the nib is reported under `nib`,
// not under the inner member, and the reason after the colon is left to the ReadNib table.
TEST_F(CalligraphyCommands, ArgumentErrorsNameTheirKey) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"nib":{"kind":"circular","diameter":9}})", "`character`"},
        {R"({"character":"A"})", "`nib`"},
        {R"({"character":"A","nib":{"diameter":9}})", "`nib`"},
        {R"({"character":"A","nib":{"kind":"oval","diameter":9}})", "`nib`"},
        {R"({"character":"A","nib":{"kind":"circular"}})", "`nib`"},
        {R"({"character":"A","nib":{"kind":"circular","diameter":1e39}})", "`nib`"},
        {R"({"character":"A","nib":{"kind":"circular","diameter":9},"penAngle":"up"})", "`penAngle`"},
    };
    for (const auto& [payload, key] : cases) {
        auto text = lib.fails("calligraphy_render", payload);
        // `rfind` with position 0 can match only at the start, so this is a prefix test: 0 on a
        // match, `npos` otherwise.
        EXPECT_EQ(text.rfind(std::string("invalid args ") + key + " for command `calligraphy_render`: ", 0), 0u) << text;
    }
    EXPECT_EQ(lib.fails("calligraphy_render", R"({"character":"A","nib":{"kind":"circular"}})"),
              "invalid args `nib` for command `calligraphy_render`: missing field `diameter`");
    // No font `x` is in the catalog, yet the error names the argument: arguments are read before
    // the font is looked up.
    auto text = lib.fails("calligraphy_trace_glyph", R"({"id":"x","codepoint":-1,"nib":{"kind":"circular","diameter":9}})");
    EXPECT_EQ(text.rfind("invalid args `codepoint` for command `calligraphy_trace_glyph`: ", 0), 0u) << text;
    text = lib.fails("calligraphy_trace_glyph", R"({"id":"x","codepoint":65,"nib":{"kind":"round"}})");
    EXPECT_EQ(text.rfind("invalid args `nib` for command `calligraphy_trace_glyph`: unknown variant `round`", 0), 0u)
        << text;
}

// Separates what answers null (a glyph or face that is not there) from what is an error (an
// unknown id or an unreadable file).
TEST_F(CalligraphyCommands, TraceThroughTheCatalog) {
    const std::string id(64, 'c');
    add("static.ttf", id);
    const std::string round = R"("nib":{"kind":"circular","diameter":30})";
    // The raw strings are cut around `id` and `round`, so the payload is a single JSON object
    // assembled from pieces.
    auto square = lib.ok("calligraphy_trace_glyph", R"({"id":")" + id + R"(","codepoint":111,)" + round + "}");
    ASSERT_TRUE(square.is_object());
    EXPECT_NE(square["svg"].get<std::string>().find(R"(d="M 0.0 0.0 L 100.0 0.0 L 100.0 100.0 L 0.0 100.0 Z")"),
              std::string::npos);
    EXPECT_EQ(square["width"], 260.0);
    EXPECT_TRUE(lib.ok("calligraphy_trace_glyph", R"({"id":")" + id + R"(","codepoint":32,)" + round + "}").is_null());
    // A face suffix beyond the file's faces.
    add("static.ttf", id + "#3");
    // This id has its own catalog row, so the lookup succeeds and the absent face gives null. An
    // id without a row, as in the next check, is an error.
    EXPECT_TRUE(lib.ok("calligraphy_trace_glyph", R"({"id":")" + id + R"(#3","codepoint":111,)" + round + "}").is_null());
    EXPECT_EQ(lib.fails("calligraphy_trace_glyph", R"({"id":"nope","codepoint":111,)" + round + "}"), "font not found: nope");
    fs::remove(lib.dir / "static.ttf");
    // The earlier traces may have left the face in the cache. Without this call the trace could
    // still be answered after the file is gone.
    font_cache::invalidate_all();
    EXPECT_EQ(lib.fails("calligraphy_trace_glyph", R"({"id":")" + id + R"(","codepoint":111,)" + round + "}"),
              "io error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace zelk::commands
