/*
 * Runs shape_text and check_font_health as commands, from JSON payload to reply, on font files
 * that the fixture writes to disk and lists in the catalog. The tests cover what the command layer
 * adds to shaping: finding the font and face by id, reading the features argument, naming glyphs,
 * and the order in which bad input is noticed. Some rewrite the file or delete its row between
 * calls to show which answers come from a remembered report and which from a new reading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "font_cache/font_cache.h"
#include "index/font_patch.h"
#include "support/library_fixture.h"

namespace zelk::commands {
namespace {

class ShapingCommands : public testing::Test {
protected:
    // A catalog row for the bytes, written to a file of its own; the id's suffix names the face.
    std::string add(const std::string& id, const test::FontBytes& bytes, const std::string& file) {
        auto path = lib_.dir / file;
        write(path, bytes);
        auto record = test::sample_font(id, "Family " + id);
        record.path = path.string();
        lib_.add_fonts({record});
        // Ids recur between tests, so whatever is cached under this one is dropped before the new
        // file is used.
        font_cache::invalidate(id);
        return path.string();
    }
    static void write(const std::filesystem::path& path, const test::FontBytes& bytes) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before a command reads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    static std::string id(char c) { return std::string(64, c); }
    // The text is escaped through Json, but features is pasted in as raw JSON, which lets a test
    // send malformed lists. The default is an explicit null.
    Json shape(const std::string& font, const std::string& text, const std::string& features = "null") {
        return lib_.ok("shape_text", R"({"id":")" + font + R"(","text":)" + Json(text).dump() +
                                         R"(,"features":)" + features + "}");
    }

    // GoogleTest builds a new fixture object for each test, so rows and files do not carry over.
    test::LibraryFixture lib_;
};

TEST_F(ShapingCommands, ShapedGlyphsCarryTheirSourceCharacterNominalGlyphAndName) {
    add(id('a'), test::read_fixture("health.ttf"), "health.ttf");
    auto r = shape(id('a'), "fiZ");
    ASSERT_EQ(r["runs"].size(), 1u);
    const auto& glyphs = r["runs"][0]["glyphs"];
    // Three characters give two glyphs: "fi" joins into one and Z stays alone.
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0]["cluster"], 0);
    EXPECT_EQ(glyphs[0]["sourceCodepoint"], 102);
    EXPECT_EQ(r["gidToName"][glyphs[0]["gid"].dump()], "f_i");
    // Names are listed only for glyphs in the result, and f was replaced by the ligature. The
    // reply is not const, so looking up the absent key yields null.
    EXPECT_EQ(r["gidToName"][glyphs[0]["naiveGid"].dump()], nullptr) << "f itself is not in the result";
    // The font has no Z, so the glyph is 0 and naiveGid is null. Its cluster is 2, the byte offset
    // after "fi".
    EXPECT_EQ(glyphs[1].dump(),
              R"({"gid":0,"cluster":2,"xAdvance":600,"yAdvance":0,"xOffset":0,"yOffset":0,"sourceCodepoint":90,"naiveGid":null})");
    EXPECT_EQ(r["upem"], 1000);
    EXPECT_EQ(r["runs"][0]["direction"], "ltr");
    EXPECT_EQ(r["runs"][0]["script"], "Latn");
    EXPECT_EQ(r["runs"][0]["text"], "fiZ");
    EXPECT_EQ(r["gidToName"]["0"], ".notdef");
}

TEST_F(ShapingCommands, FeatureSettings) {
    add(id('a'), test::read_fixture("health.ttf"), "health.ttf");
    struct Case {
        std::string features;
        std::size_t glyphs;
    };
    // One glyph means the ligature formed, two that it was turned off. Tags that are not four
    // characters long have no effect, -1 still leaves liga on, and for a repeated tag the last
    // setting wins.
    const Case cases[] = {
        {"null", 1},
        {"[]", 1},
        {R"([["liga",0]])", 2},
        {R"([["abc",0],["liga2",0]])", 1},
        {R"([["liga",-1]])", 1},
        {R"([["liga",0],["liga",1]])", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(shape(id('a'), "fi", c.features)["runs"][0]["glyphs"].size(), c.glyphs) << c.features;

    struct Rejected {
        std::string features;
        std::string reason;
    };
    // Values must fit a signed 32-bit integer: 4294967295 is a whole number but exceeds
    // 2147483647.
    const Rejected rejected[] = {
        {R"([["liga"]])", "invalid length 1, expected a tuple of size 2"},
        {R"([["liga",1,2]])", "invalid length 3, expected fewer elements in array"},
        {R"([["liga",1.5]])", "invalid type: floating point `1.5`, expected i32"},
        {R"([["liga",4294967295]])", "invalid value: integer `4294967295`, expected i32"},
        {R"("liga")", "invalid type: string \"liga\", expected a sequence"},
        {R"([[1,1]])", "invalid type: integer `1`, expected a string"},
    };
    for (const auto& c : rejected) {
        auto error = lib_.fails("shape_text", R"({"id":")" + id('a') + R"(","text":"fi","features":)" + c.features + "}");
        EXPECT_NE(error.find("`features`"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(ShapingCommands, EmptyTextIsAnsweredBeforeTheFileIsParsed) {
    std::string text = "not a font";
    add(id('b'), {text.begin(), text.end()}, "text.ttf");
    EXPECT_EQ(shape(id('b'), "").dump(), R"({"runs":[],"upem":0,"gidToName":{}})");
    EXPECT_EQ(lib_.fails("shape_text", R"({"id":")" + id('b') + R"(","text":"a"})"),
              "font parse error: harfbuzz could not parse this font");
    // The id is looked up even for empty text, so an unknown font is still an error.
    EXPECT_EQ(lib_.fails("shape_text", R"({"id":"missing","text":""})"), "font not found: missing");
}

TEST_F(ShapingCommands, TooLongTextIsRefusedBeforeTheFileIsParsed) {
    std::string text = "not a font";
    add(id('b'), {text.begin(), text.end()}, "text.ttf");
    // The stored bytes are no font, so getting the length message and not a parse error shows
    // which check comes first.
    EXPECT_EQ(lib_.fails("shape_text", Json{{"id", id('b')}, {"text", std::string(70'000, 'x')}}.dump()),
              "text is too long to shape: 70000 characters, the limit is 65536");
}

TEST_F(ShapingCommands, NamesComeFromTheRequestedFaceAndByNumberWithoutStoredNames) {
    add(id('c') + "#1", test::read_fixture("names_pair.ttc"), "pair.ttc");
    auto r = shape(id('c') + "#1", "A");
    EXPECT_EQ(r["gidToName"].dump(), R"({"1":"Alpha"})");

    auto v3 = test::read_fixture("health.ttf");
    // Overwrites the version at the start of the post table with 3.0, the format that holds no
    // glyph names.
    test::put32(v3, test::table_offset(v3, "post"), 0x00030000);
    add(id('d'), v3, "v3.ttf");
    // The repeated A adds no second entry, so three characters give two names.
    auto named = shape(id('d'), "AfA")["gidToName"];
    EXPECT_EQ(named.size(), 2u);
    for (const auto& [key, name] : named.items()) EXPECT_EQ(name, "gid" + key);
}

TEST_F(ShapingCommands, HealthReportsAreRememberedUntilForced) {
    auto path = add(id('e'), test::read_fixture("static.ttf"), "static.ttf");
    auto payload = R"({"id":")" + id('e') + R"("})";
    auto forced = R"({"id":")" + id('e') + R"(","force":true})";
    auto first = lib_.ok("check_font_health", payload);
    EXPECT_EQ(first["issues"][0]["code"], "no-digits");

    // A changed file is not read again without force.
    std::string text = "plain text";
    write(path, {text.begin(), text.end()});
    // With cached font data dropped, an unchanged answer can come only from the remembered report.
    font_cache::invalidate(id('e'));
    EXPECT_EQ(lib_.ok("check_font_health", payload), first);
    EXPECT_EQ(lib_.ok("check_font_health", forced)["issues"][0]["code"], "unparseable");
    // The forced report has replaced the remembered one, so a plain call now returns it as well.
    EXPECT_EQ(lib_.ok("check_font_health", payload)["issues"][0]["code"], "unparseable");

    lib_.exec("DELETE FROM fonts WHERE id = '" + id('e') + "'");
    // A remembered report is returned even with the catalog row gone; only the forced call needs
    // the row and fails.
    EXPECT_EQ(lib_.ok("check_font_health", payload)["issues"][0]["code"], "unparseable");
    EXPECT_EQ(lib_.fails("check_font_health", forced), "font not found: " + id('e'));
    EXPECT_NE(lib_.fails("check_font_health", R"({"id":"x","force":"yes"})").find("`force`"), std::string::npos);
}

TEST_F(ShapingCommands, EveryFaceOfACollectionWithADamagedFirstFaceHasNoFaces) {
    auto bytes = test::read_fixture("trio.ttc");
    // In a collection header the face offsets start at byte 12, so this follows the first offset
    // and overwrites the first four bytes of that face. The other two faces are left intact.
    test::put32(bytes, test::be32(bytes, 12), 0x12345678);
    for (const char* suffix : {"#0", "#1", "#2"}) {
        add(id('f') + suffix, bytes, std::string("trio") + suffix + ".ttc");
        auto report = lib_.ok("check_font_health", R"({"id":")" + id('f') + suffix + R"("})");
        // The same report is expected for #1 and #2 too, although their own data was not touched.
        EXPECT_EQ(report.dump(),
                  R"({"issues":[{"code":"no-faces","severity":"error","message":"file contains no parseable faces"}],"healthy":false,"highestSeverity":"error"})");
    }
}

}  // namespace
}  // namespace zelk::commands
