/*
 * Checks glyph names read from post and CFF tables, first against fontTools on whole fonts and
 * then on fixtures patched byte by byte. A font's bytes go through open_faces, one face is handed
 * to GlyphNames, and names are asked for by glyph id. Two bounds decide when an id has no name at
 * all: the font's glyph count or the count of the table that supplies the names. An id within the
 * bound but without a usable name gets "gid" and its number.
 */
#include "index/glyph_names.h"

#include <gtest/gtest.h>

#include <sstream>

#include "index/font_file.h"
#include "index/font_patch.h"
#include "support/process.h"
#include "support/text_scan.h"

namespace zelk::index {
namespace {

FaceTables face_of(const std::vector<std::uint8_t>& bytes, std::size_t index = 0) {
    auto faces = open_faces(bytes);
    // A fatal assertion cannot be used in a function that returns a value, so a failure is
    // recorded and an empty face is returned.
    EXPECT_TRUE(faces.ok());
    return faces.ok() && index < faces->size() ? (*faces)[index] : FaceTables{};
}

// The names the fontTools library gives every glyph of the file's first face.
std::vector<std::string> font_tools_names(const std::string& path) {
    // With -c, the path that follows the script is sys.argv[1]. The script prints one name per
    // line in glyph order, so a name's position in the list is its glyph id.
    auto r = test::run_process({"/usr/bin/python3", "-c",
                                "import sys\nfrom fontTools.ttLib import TTFont\n"
                                "print('\\n'.join(TTFont(sys.argv[1], fontNumber=0).getGlyphOrder()))",
                                path});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> names;
    std::stringstream in(r.out);
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
}

TEST(GlyphNames, AgreeWithFontToolsOnPostAndCffFonts) {
    const std::string fonts[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
        "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
        std::string(ZELK_TEST_FIXTURES) + "/fonts/cubic.otf",
        std::string(ZELK_TEST_FIXTURES) + "/fonts/static.ttf",
    };
    // fontTools invents names for unnamed glyphs and renames duplicates; those are not read.
    auto invented = [](const std::string& name) {
        // Two shapes are skipped: "glyph" plus five digits, such as glyph00012, and a name ending
        // in # and digits, such as A#1.
        auto hash = name.rfind('#');
        return (name.size() == 10 && name.starts_with("glyph") && test::all_digits(name.substr(5))) ||
               (hash != std::string::npos && test::all_digits(name.substr(hash + 1)));
    };
    for (const auto& path : fonts) {
        auto bytes = read_file_bytes(path);
        ASSERT_TRUE(bytes.ok()) << path;
        GlyphNames names(face_of(*bytes));
        auto expected = font_tools_names(path);
        ASSERT_FALSE(expected.empty()) << path;
        std::size_t compared = 0;
        for (std::uint32_t gid = 0; gid < expected.size(); ++gid) {
            if (invented(expected[gid])) continue;
            ++compared;
            // Expected names are cut to 63 bytes because GlyphNames returns no more than that.
            EXPECT_EQ(names.name(gid, GlyphNameBound::FontGlyphCount), expected[gid].substr(0, 63))
                << path << " gid " << gid;
        }
        // Without this check, a font whose names were nearly all skipped would pass after
        // comparing almost nothing.
        EXPECT_GT(compared, expected.size() / 2) << path;
        // Ids start at 0, so the glyph count itself is the first id out of range.
        EXPECT_EQ(names.name(static_cast<std::uint32_t>(expected.size()), GlyphNameBound::FontGlyphCount),
                  std::nullopt);
    }
}

TEST(GlyphNames, SyntheticNamesAndBounds) {
    auto bytes = test::read_fixture("static.ttf");  // post 2.0, 15 glyphs
    auto post = test::table_offset(bytes, "post");
    struct Case {
        const char* what;
        std::function<void(test::FontBytes&)> patch;
        std::uint32_t gid;
        std::optional<std::string> font_bound, source_bound;
    };
    // The patches write at fixed places in post: the version at 0, the glyph count at 32, and one
    // 16-bit name index per glyph from 34. With the count set to 10, glyph 12 is still inside the
    // font's 15, so the font bound gives gid12, while the source bound gives nothing. A count of
    // zero sets no source bound, so glyph 2 becomes gid2 under both. Glyph 17 lies past the font's
    // end and has no name either way.
    const Case cases[] = {
        {"post 2.0", [](auto&) {}, 2, "A", "A"},
        {"post 3.0 and no CFF", [&](auto& b) { test::put32(b, post, 0x00030000); }, 17, std::nullopt, std::nullopt},
        {"post 3.0 names by number", [&](auto& b) { test::put32(b, post, 0x00030000); }, 14, "gid14", "gid14"},
        {"post 1.0 standard order", [&](auto& b) { test::put32(b, post, 0x00010000); }, 3, "space", "space"},
        {"post 2.0 shorter than maxp", [&](auto& b) { test::put16(b, post + 32, 10); }, 12, "gid12", std::nullopt},
        {"post 2.0 of zero glyphs", [&](auto& b) { test::put16(b, post + 32, 0); }, 2, "gid2", "gid2"},
        {"a name index beyond the strings", [&](auto& b) { test::put16(b, post + 34 + 2 * 4, 9000); }, 4, "gid4",
         "gid4"},
    };
    for (const auto& c : cases) {
        // Each case patches its own copy, so no edit carries over to the next.
        auto patched = bytes;
        c.patch(patched);
        GlyphNames names(face_of(patched));
        EXPECT_EQ(names.name(c.gid, GlyphNameBound::FontGlyphCount), c.font_bound) << c.what;
        EXPECT_EQ(names.name(c.gid, GlyphNameBound::SourceGlyphCount), c.source_bound) << c.what;
    }
}

TEST(GlyphNames, StoredNamesAreCutTo63BytesAndMustBeUtf8) {
    auto bytes = test::read_fixture("static.ttf");
    auto post = test::table_offset(bytes, "post");
    // Names follow the index array, so 15 glyphs put the first one at 34 + 2 * 15 = 64 bytes into
    // post.
    std::size_t count = test::be16(bytes, post + 32);
    // The first stored string: glyph a.smcp (gid 4), its length byte first.
    std::size_t first = post + 34 + 2 * count;
    std::size_t length = bytes[first];
    // Stops the test if the fixture changes, since the edits below would then hit other bytes.
    ASSERT_EQ(std::string(bytes.begin() + first + 1, bytes.begin() + first + 1 + length), "a.smcp");
    auto invalid = bytes;
    // 0xFF cannot occur in UTF-8, so the stored name is rejected and the number is used instead.
    invalid[first + 1] = 0xFF;
    EXPECT_EQ(GlyphNames(face_of(invalid)).name(4, GlyphNameBound::FontGlyphCount), "gid4");
    auto empty = bytes;
    // A zero length also shifts where later strings start, so only glyph 4 is checked.
    empty[first] = 0;
    EXPECT_EQ(GlyphNames(face_of(empty)).name(4, GlyphNameBound::FontGlyphCount), "gid4");
}

TEST(GlyphNames, EachFaceOfACollectionHasItsOwnNames) {
    auto bytes = test::read_fixture("names_pair.ttc");
    EXPECT_EQ(GlyphNames(face_of(bytes, 0)).name(1, GlyphNameBound::FontGlyphCount), "A");
    EXPECT_EQ(GlyphNames(face_of(bytes, 1)).name(1, GlyphNameBound::FontGlyphCount), "Alpha");
    // 4 + 59 letters make exactly 63 bytes, the longest name returned.
    EXPECT_EQ(GlyphNames(face_of(bytes, 1)).name(3, GlyphNameBound::FontGlyphCount), "long" + std::string(59, 'g'));
}

TEST(GlyphNames, CffCharsetBoundsItsOwnGlyphs) {
    auto bytes = test::read_fixture("cubic.otf");
    GlyphNames names(face_of(bytes));
    EXPECT_EQ(names.name(2, GlyphNameBound::FontGlyphCount), "A");
    EXPECT_EQ(names.name(14, GlyphNameBound::SourceGlyphCount), "uni05D0");
    // The font has 15 glyphs, so 14 is the last id with a name.
    EXPECT_EQ(names.name(15, GlyphNameBound::FontGlyphCount), std::nullopt);
}

}  // namespace
}  // namespace zelk::index
