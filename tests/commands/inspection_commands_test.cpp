// The glyph table and palettes against fontTools on the fixtures and Debian's fonts, and the
// coverage commands over catalog bitsets, through the dispatcher.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/inspection_commands.h"
#include "font_cache/font_cache.h"
#include "index/font_file.h"
#include "index/font_patch.h"
#include "support/parsed_fonts.h"
#include "support/process.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;

// Checks the inspection commands against answers worked out elsewhere. For real fonts, a test adds
// the file to the catalog, asks a command by font id and compares the JSON with what a Python
// helper reads from the same file. The rule tests call the reader functions on bytes directly,
// patched where a table has to go missing, and the coverage tests store rows with chosen bitsets,
// so they need no font file. The fixture empties the font cache around each test.
const fs::path kFixtures = fs::path(ZELK_TEST_FIXTURES) / "fonts";

// Runs the helper script on one face and returns its JSON, from which callers read glyphs, named
// and palettes. A failed run records the script's error text and returns null instead of parsing
// its output.
Json fonttools_facts(const fs::path& file, std::uint64_t face) {
    auto py = test::run_process(
        {"/usr/bin/python3", std::string(ZELK_TEST_FIXTURES) + "/glyph_table_facts.py", file.string(), std::to_string(face)});
    EXPECT_EQ(py.exit_code, 0) << py.err;
    return py.exit_code == 0 ? Json::parse(py.out) : Json();
}

struct InspectionCommands : testing::Test {
    test::LibraryFixture lib;
    InspectionCommands() { font_cache::invalidate_all(); }
    ~InspectionCommands() override { font_cache::invalidate_all(); }

    // Stores a row whose coverage is exactly the given bytes. Bit b of byte n stands for block 8 *
    // n + b, and blocks past the end of a short list count as not covered.
    db::FontRecord row(const std::string& id, const std::string& family, std::vector<std::uint8_t> bits) {
        auto f = test::sample_font(id, family);
        f.unicode_blocks = std::move(bits);
        lib.add_fonts({f});
        return f;
    }
};

// Glyph ids, names (cut to 63 bytes) and code points as fontTools reads them; where fontTools
// invents names, ours are "gid" and the glyph id. Answers how many glyphs have a code point.
std::size_t expect_like_fonttools(const Json& ours, const Json& facts, const std::string& what) {
    const Json& glyphs = facts["glyphs"];
    EXPECT_EQ(ours.size(), glyphs.size()) << what;
    // The expectation above does not return, and the loop would index ours with glyph ids counted
    // from the other table.
    if (ours.size() != glyphs.size()) return 0;
    std::size_t mapped = 0;
    for (std::size_t gid = 0; gid < glyphs.size(); ++gid) {
        Json expected = glyphs[gid];
        if (!facts["named"].get<bool>()) expected["name"] = "gid" + std::to_string(gid);
        // Cuts the expected name only, so our side has to arrive already cut.
        expected["name"] = expected["name"].get<std::string>().substr(0, 63);
        EXPECT_EQ(ours[gid], expected) << what << " glyph " << gid;
        // Stops at the first difference, so one wrong face does not report every later glyph as
        // well. The zero also keeps it out of the caller's total.
        if (ours[gid] != expected) return 0;
        mapped += expected.contains("codepoint");
    }
    return mapped;
}

TEST_F(InspectionCommands, GlyphTableEqualsFontTools) {
    std::vector<fs::path> files = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                                   "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
    for (const auto& entry : fs::directory_iterator(kFixtures)) {
        // Other files may lie in the fixture folder; only font extensions are taken.
        auto ext = entry.path().extension();
        if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") files.push_back(entry.path());
    }
    std::size_t faces = 0, mapped = 0;
    for (const auto& file : files) {
        // A system font that is not installed ends the test here instead of silently shrinking the
        // comparison.
        ASSERT_TRUE(fs::exists(file)) << file;
        for (const auto& font : test::add_parsed_font(lib, file)) {
            const auto hash = font.id.find('#');
            // The face number is the part of the id after "#": an id ending in "#2" is face 2, and
            // one without "#" is face 0.
            const std::uint64_t face = hash == std::string::npos ? 0 : std::stoull(font.id.substr(hash + 1));
            const auto what = file.string() + "#" + std::to_string(face);
            auto ours = lib.ok("font_glyph_table", Json{{"id", font.id}}.dump());
            mapped += expect_like_fonttools(ours, fonttools_facts(file, face), what);
            ++faces;
        }
    }
    // Lower bounds that catch a run which compared too little, such as one where few faces were
    // parsed.
    EXPECT_GT(faces, 25u);
    EXPECT_GT(mapped, 30000u);
}

TEST_F(InspectionCommands, GlyphTableRules) {
    // cmap_rules.ttf: the last of three equal subtables counts; A from U+0041 and U+0391 keeps
    // U+0391; glyph 0 keeps no code point; post 3 names every glyph "gid" + id.
    auto table = fonts::glyph_table(test::read_fixture("cmap_rules.ttf"), 0);
    ASSERT_TRUE(table.ok());
    // 913 is U+0391. Comparing the dump also checks that glyphs without a code point leave the key
    // out instead of writing null.
    EXPECT_EQ(table->dump(), R"([{"gid":0,"name":"gid0"},{"gid":1,"name":"gid1","codepoint":913},)"
                             R"({"gid":2,"name":"gid2"},{"gid":3,"name":"gid3"}])");
    auto iso = fonts::glyph_table(test::read_fixture("iso_cmap.ttf"), 0);
    ASSERT_TRUE(iso.ok());
    EXPECT_EQ((*iso)[2]["codepoint"], 0x42);

    auto font = test::read_fixture("static.ttf");
    auto without = [&](const char* tag) {
        auto b = font;
        // Spoils the first letter of the tag in the table directory, so "cmap" turns into "xmap"
        // and is no longer found. The change is made in a copy, which leaves font whole for the
        // next call.
        b[test::table_record(b, tag)] = 'x';
        return fonts::glyph_table(b, 0).value();
    };
    // Without this table the answer is an empty list, not an error.
    EXPECT_EQ(without("maxp"), Json::array());
    auto no_cmap = without("cmap");
    ASSERT_EQ(no_cmap.size(), 15u);
    for (const auto& g : no_cmap) EXPECT_FALSE(g.contains("codepoint")) << g;
    // The name falls back to the glyph id but the code point stays, since the two come from
    // different tables. The whole font on the next line gives "A".
    EXPECT_EQ(without("post")[2], (Json{{"gid", 2}, {"name", "gid2"}, {"codepoint", 0x41}}));
    EXPECT_EQ(fonts::glyph_table(font, 0).value()[2], (Json{{"gid", 2}, {"name", "A"}, {"codepoint", 0x41}}));
}

// fontTools' best cmap of a face as sorted [first, last] ranges of code points with a glyph.
Json fonttools_char_ranges(const fs::path& file) {
    // Reads face 0 and leaves out code points that map to the first glyph. A code point one above
    // the last end extends that range, so 65, 66, 68 become [65,66] and [68,68].
    auto py = test::run_process({"/usr/bin/python3", "-c",
                                 "import json,sys\nfrom fontTools.ttLib import TTFont\n"
                                 "f=TTFont(sys.argv[1],fontNumber=0);order=f.getGlyphOrder()\n"
                                 "cps=sorted(c for c,g in f.getBestCmap().items() if g!=order[0])\nout=[]\n"
                                 "for c in cps:\n"
                                 "  if out and c==out[-1][1]+1: out[-1][1]=c\n"
                                 "  else: out.append([c,c])\n"
                                 "print(json.dumps(out))",
                                 file.string()});
    EXPECT_EQ(py.exit_code, 0) << py.err;
    return py.exit_code == 0 ? Json::parse(py.out) : Json();
}

TEST_F(InspectionCommands, CharMapRangesEqualFontTools) {
    const fs::path fonts[] = {
        "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
    };
    for (const auto& font : fonts) {
        auto rows = test::add_parsed_font(lib, font);
        // The script reads face 0 alone, so the comparison needs files with a single face.
        ASSERT_EQ(rows.size(), 1u) << font;
        auto ours = lib.ok("font_char_map", Json{{"id", rows[0].id}}.dump());
        EXPECT_EQ(ours, fonttools_char_ranges(font)) << font;
    }
    // Amiri maps the whole Arabic block and nothing of Letterlike Symbols.
    auto amiri = fonts::char_map_ranges(index::read_file_bytes(fonts[0].string()).value(), 0);
    ASSERT_TRUE(amiri.ok());
    // One unbroken range has to reach from U+0621 to U+064A; two ranges with a gap between them
    // would not pass.
    EXPECT_TRUE(std::any_of(amiri->begin(), amiri->end(), [](const Json& r) { return r[0] <= 0x621 && r[1] >= 0x64a; }));
    // 64 equal bytes make no font header, so the reader has to return an error.
    EXPECT_FALSE(fonts::char_map_ranges(std::vector<std::uint8_t>(64, 0x5a), 0).ok());
}

TEST_F(InspectionCommands, PalettesEqualFontTools) {
    const fs::path amiri = "/usr/share/fonts/opentype/fonts-hosny-amiri/AmiriQuranColored.ttf";
    auto rows = test::add_parsed_font(lib, amiri);
    ASSERT_EQ(rows.size(), 1u);
    auto ours = lib.ok("list_color_palettes", Json{{"id", rows[0].id}}.dump());
    auto facts = fonttools_facts(amiri, 0);
    // Without this, two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(facts["palettes"].empty());
    EXPECT_EQ(ours, facts["palettes"]);

    auto colr = test::add_parsed_font(lib, kFixtures / "colr.ttf");
    EXPECT_EQ(lib.ok("list_color_palettes", Json{{"id", colr.at(0).id}}.dump()), fonttools_facts(kFixtures / "colr.ttf", 0)["palettes"]);
    auto plain = test::add_parsed_font(lib, kFixtures / "static.ttf");
    EXPECT_EQ(lib.ok("list_color_palettes", Json{{"id", plain.at(0).id}}.dump()), Json::array());
}

TEST_F(InspectionCommands, FaceAndCatalogFailures) {
    auto rows = test::add_parsed_font(lib, kFixtures / "static.ttf");
    auto second = rows.at(0);
    // The file has one face, but the row's id asks for face 1. The catalog lookup succeeds and the
    // failure comes from the parser.
    second.id += "#1";
    lib.add_fonts({second});
    for (const char* command : {"font_glyph_table", "list_color_palettes"}) {
        EXPECT_EQ(lib.fails(command, Json{{"id", second.id}}.dump()), "font parse error: Invalid index 1 for font collection");
        EXPECT_EQ(lib.fails(command, R"({"id":"nope"})"), "font not found: nope");
        EXPECT_NE(lib.fails(command, "{}").find("`id`"), std::string::npos);
    }
    EXPECT_EQ(lib.fails("font_unicode_coverage", R"({"id":"nope"})"), "font not found: nope");
}

TEST_F(InspectionCommands, UnicodeBlocks) {
    auto blocks = lib.ok("list_unicode_blocks");
    ASSERT_EQ(blocks.size(), 71u);
    EXPECT_EQ(blocks[0], (Json{{"index", 0}, {"name", "Basic Latin"}, {"start", 0}, {"end", 127}}));
    // The index equals the position, which is also the block's bit number in the coverage bytes.
    for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i]["index"], i);

    // Byte 8 bit 6 is block 70; byte 1 bit 0 block 8.
    row(std::string(64, 'a'), "Alpha", {0, 1, 0, 0, 0, 0, 0, 0, 0x40});
    row(std::string(64, 'b'), "Beta", {1});
    row(std::string(64, 'c'), "Gamma", {});
    row(std::string(64, 'd'), "Delta", {0, 0, 0, 0, 0, 0, 0, 0, 0x40});
    // Names come in block order, 8 before 70.
    EXPECT_EQ(lib.ok("font_unicode_coverage", Json{{"id", std::string(64, 'a')}}.dump()),
              Json::array({"Greek and Coptic", "Symbols and Pictographs Extended-A"}));
    EXPECT_EQ(lib.ok("font_unicode_coverage", Json{{"id", std::string(64, 'c')}}.dump()), Json::array());
    EXPECT_EQ(lib.ok("fonts_covering_block", R"({"blockIndex":70})"),
              Json::array({Json{{"fontId", std::string(64, 'a')}, {"familyName", "Alpha"}},
                           Json{{"fontId", std::string(64, 'd')}, {"familyName", "Delta"}}}));
    EXPECT_EQ(lib.ok("fonts_covering_block", R"({"blockIndex":0})"),
              Json::array({Json{{"fontId", std::string(64, 'b')}, {"familyName", "Beta"}}}));
    // 200 is a valid number past the last block, 70, and answers an empty list; the values below
    // are refused as arguments, 65536 being one more than 16 bits hold.
    EXPECT_EQ(lib.ok("fonts_covering_block", R"({"blockIndex":200})"), Json::array());
    for (const char* bad : {R"({"blockIndex":-1})", R"({"blockIndex":1.5})", R"({"blockIndex":65536})", "{}"}) {
        EXPECT_NE(lib.fails("fonts_covering_block", bad).find("`blockIndex`"), std::string::npos) << bad;
    }
}

}  // namespace
}  // namespace zelk::commands
