// Field rules of face extraction, checked by editing the tables of a fixture font.
#include <gtest/gtest.h>

#include "index/face_extract.h"
#include "index/font_patch.h"
#include "index/name_table.h"

namespace zelk::index {
namespace {

using test::FontBytes;
using test::put16;
using test::table_offset;

// Returns the first face only, which is enough for static.ttf with its single face. Throwing lets
// a helper that returns a value still fail the test.
db::FontRecord parse_one(const FontBytes& b) {
    auto r = parse_font_bytes(b, "/fonts/x.ttf");
    if (!r.ok()) throw std::runtime_error(r.error().display());
    return r->front();
}

TEST(FaceRules, NameChoice) {
    auto bytes = test::read_fixture("static.ttf");
    auto faces = open_faces(bytes);
    ASSERT_TRUE(faces.ok());
    // Refers into faces, which was opened from bytes, so both must stay alive while names are
    // read.
    const auto& face = faces->front();
    // An empty string and nullopt differ: the first is a record whose text cannot be decoded, the
    // second is no record at all. The fallbacks below rest on that difference.
    const std::pair<std::uint16_t, std::optional<std::string>> cases[] = {
        {256, "WinUS"},                     // US English wherever it stands
        {257, "MacEnglish"},                // plain English over earlier German
        {258, "Unicode"},                   // no known language over earlier German
        {259, "Deutsch"},                   // otherwise the first record
        {260, "Unlisted"},                  // en-GB has no preference; unknown language id wins
        {261, ""},                          // unsupported encoding: present, empty
        {262, "Caf\xC3\xA9"},               // Mac Roman
        {263, "\xEF\xBF\xBDx"},             // unpaired surrogate
        {264, "\xF0\x9F\x98\x80"},          // Windows UCS-4 encoding with a surrogate pair
        {265, ""},                          // Macintosh non-Roman encoding
        {300, std::nullopt},                // no record
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(name_string(face, id), expected) << id;
}

TEST(FaceRules, NameFallbacks) {
    auto base = test::read_fixture("static.ttf");
    {
        auto b = base;  // name 16 in an unsupported encoding is present, so name 1 is not used
        // Moves an existing record to another id, so the fixture needs no new strings. Name 261
        // reads as empty, as the table above shows.
        test::rename_name_id(b, 261, 16);
        EXPECT_EQ(parse_one(b).family_name, "");
    }
    {
        auto b = base;  // name 16 and 17 win over 1 and 2
        test::rename_name_id(b, 257, 16);
        test::rename_name_id(b, 262, 17);
        auto r = parse_one(b);
        EXPECT_EQ(r.family_name, "MacEnglish");
        EXPECT_EQ(r.subfamily_name, "Caf\xC3\xA9");
    }
    {
        auto b = base;
        // Moving a record to an id nobody asks for removes it in effect. Without name 4 the full
        // name is the family alone, not "Zelk Test Regular".
        test::rename_name_id(b, 4, 900);
        EXPECT_EQ(parse_one(b).full_name, "Zelk Test");
    }
    {
        auto b = base;
        // With neither a family nor a full name the PostScript name does not step in; both fields
        // stay empty.
        test::rename_name_id(b, 1, 901);
        test::rename_name_id(b, 4, 902);
        auto r = parse_one(b);
        EXPECT_EQ(r.family_name, "");
        EXPECT_EQ(r.full_name, "");
    }
    {
        auto b = base;
        // Names 13 and 14 hold the licence text and its URL. With both gone there is nothing to
        // tell the type from, and "ofl" becomes empty.
        test::rename_name_id(b, 13, 903);
        test::rename_name_id(b, 14, 904);
        auto r = parse_one(b);
        EXPECT_EQ(r.license, "");
        EXPECT_EQ(r.license_type, "");
    }
}

TEST(FaceRules, Os2UsableByVersionAndLength) {
    struct Case {
        std::uint16_t version;
        std::uint32_t length;
        bool usable;
    };
    // The smallest usable length grows with the version: 78 bytes for 0, 86 for 1, 96 for 2 to 4
    // and 100 from 5 on. An unknown version such as 9 is held to the last limit.
    const Case cases[] = {
        {0, 78, true}, {0, 77, false}, {1, 85, false}, {1, 86, true}, {2, 95, false},
        {3, 96, true}, {4, 96, true},  {5, 99, false}, {5, 100, true}, {9, 100, true},
    };
    for (auto c : cases) {
        auto b = test::read_fixture("static.ttf");
        auto os2 = table_offset(b, "OS/2");
        put16(b, os2, c.version);
        // A width of 7 shows whether the table was read, because 5 is both the fixture's own value
        // and the fallback.
        put16(b, os2 + 6, 7);  // usWidthClass
        test::set_table_length(b, "OS/2", c.length);
        auto r = parse_one(b);
        SCOPED_TRACE(testing::Message() << "version " << c.version << " length " << c.length);
        EXPECT_EQ(r.width_class, c.usable ? 7 : 5);
        EXPECT_EQ(r.vendor_id, c.usable ? "AB" : "");
        EXPECT_EQ(r.panose[0], c.usable ? 2 : 0);
        // The x-height field exists only from version 2 on, so a usable older table still gives 0.
        EXPECT_EQ(r.x_height_em, c.usable && c.version >= 2 ? 0.5f : 0.0f);
    }
}

TEST(FaceRules, PanoseAndPitchGiveTheCategory) {
    struct Case {
        std::uint8_t family, serif;
        bool mono;
        db::FontCategory category;
        bool is_serif;
    };
    using C = db::FontCategory;
    // The category and is_serif are separate results. Family 3 with serif style 5 is Handwriting
    // and still has serifs, and the fixed pitch flag makes a decorative 4 Monospace. Styles 11 and
    // 13 are without serifs, 0 says nothing, and 14 and even 255 count as serif.
    const Case cases[] = {
        {2, 2, false, C::Serif, true},        {2, 3, false, C::Serif, true},      {2, 14, false, C::Serif, true},
        {2, 11, false, C::SansSerif, false},  {2, 0, false, C::SansSerif, false}, {2, 255, false, C::Serif, true},
        {3, 5, false, C::Handwriting, true},  {4, 11, false, C::Display, false},  {5, 5, false, C::Display, true},
        {2, 5, true, C::Monospace, true},     {4, 5, true, C::Monospace, true},   {0, 13, false, C::SansSerif, false},
    };
    for (auto c : cases) {
        auto b = test::read_fixture("static.ttf");
        auto os2 = table_offset(b, "OS/2");
        // Bytes 32 and 33 of OS/2 are the first two PANOSE digits, family kind and serif style.
        b[os2 + 32] = c.family;
        b[os2 + 33] = c.serif;
        // isFixedPitch is a 32-bit field at offset 12 of post; any nonzero value means fixed
        // pitch.
        test::put32(b, table_offset(b, "post") + 12, c.mono ? 1 : 0);
        auto r = parse_one(b);
        SCOPED_TRACE(testing::Message() << int(c.family) << "/" << int(c.serif) << " mono " << c.mono);
        EXPECT_EQ(r.category, c.category);
        EXPECT_EQ(r.is_serif, c.is_serif);
        EXPECT_EQ(r.is_mono, c.mono);
    }
}

TEST(FaceRules, WithoutUsableOs2) {
    struct Case {
        std::uint16_t mac_style;
        bool mono;
        std::uint16_t weight;
        bool italic;
        db::FontCategory category;
    };
    const Case cases[] = {
        {0, false, 400, false, db::FontCategory::SansSerif},
        {1, false, 700, false, db::FontCategory::SansSerif},
        {2, true, 400, true, db::FontCategory::Monospace},
        {3, false, 700, true, db::FontCategory::SansSerif},
    };
    for (auto c : cases) {
        auto b = test::read_fixture("static.ttf");
        // 40 bytes is below the 78 that even version 0 needs, so weight and slant must come from
        // head instead.
        test::set_table_length(b, "OS/2", 40);
        // macStyle is at offset 44 of head: bit 0 is bold and gives 700, bit 1 is italic, so 3
        // gives both.
        put16(b, table_offset(b, "head") + 44, c.mac_style);
        test::put32(b, table_offset(b, "post") + 12, c.mono ? 1 : 0);
        auto r = parse_one(b);
        EXPECT_EQ(r.weight_class, c.weight);
        EXPECT_EQ(r.is_italic, c.italic);
        EXPECT_EQ(r.category, c.category);
        EXPECT_EQ(r.is_mono, c.mono);
        EXPECT_FALSE(r.is_serif);
    }
}

TEST(FaceRules, ItalicAndObliqueFromFsSelection) {
    // Only bit 0 (italic) and bit 9 (oblique) make a face italic; regular and bold do not. The
    // first pair is spelled out so the type of the list can be deduced.
    for (auto [bits, italic] : {std::pair{0x0001, true}, {0x0200, true}, {0x0040, false}, {0x0020, false}}) {
        auto b = test::read_fixture("static.ttf");
        put16(b, table_offset(b, "OS/2") + 62, static_cast<std::uint16_t>(bits));
        EXPECT_EQ(parse_one(b).is_italic, italic) << bits;
    }
}

TEST(FaceRules, VendorIdText) {
    // Only trailing spaces are cut: a leading space and a zero byte stay, the latter needing an
    // explicit length. "B" is a separate literal because it is a hex digit and would be taken into
    // the escape before it.
    const std::pair<std::string, std::string> cases[] = {
        {"AB  ", "AB"},
        {std::string(" AB\0", 4), std::string(" AB\0", 4)},
        {"A\xFF" "B ", "A\xEF\xBF\xBD" "B"},
        {"    ", ""},
    };
    for (const auto& [raw, text] : cases) {
        auto b = test::read_fixture("static.ttf");
        auto os2 = table_offset(b, "OS/2");
        for (int i = 0; i < 4; ++i) b[os2 + 58 + i] = static_cast<std::uint8_t>(raw[i]);
        EXPECT_EQ(parse_one(b).vendor_id, text);
    }
}

TEST(FaceRules, VerticalMetricsFallbacks) {
    auto base = test::read_fixture("static.ttf");
    // The offsets are taken once from the base, as the edits below change values in place and move
    // no table.
    auto hhea = table_offset(base, "hhea");
    auto os2 = table_offset(base, "OS/2");
    {
        auto b = base;  // hhea zero: typo values
        put16(b, hhea + 4, 0);
        put16(b, hhea + 6, 0);
        auto r = parse_one(b);
        EXPECT_FLOAT_EQ(r.ascender_em, 0.78f);
        EXPECT_FLOAT_EQ(r.descender_em, -0.22f);
    }
    {
        auto b = base;  // hhea and typo zero: win values
        put16(b, hhea + 4, 0);
        put16(b, hhea + 6, 0);
        put16(b, os2 + 68, 0);
        put16(b, os2 + 70, 0);
        auto r = parse_one(b);
        EXPECT_FLOAT_EQ(r.ascender_em, 0.9f);
        // The win descent is stored as a positive distance, so its sign is turned to match the
        // other two sources: 250 becomes -0.25.
        EXPECT_FLOAT_EQ(r.descender_em, -0.25f);
    }
    {
        auto b = base;  // unitsPerEm 0 divides by 1
        put16(b, table_offset(b, "head") + 18, 0);
        auto r = parse_one(b);
        EXPECT_EQ(r.units_per_em, 0);
        EXPECT_FLOAT_EQ(r.ascender_em, 800.0f);
        // Without an em there is no scale to draw at, so the outline metrics stay at their
        // defaults.
        EXPECT_EQ(r.outline_metrics, db::OutlineMetrics{});
    }
    {
        auto b = base;  // short head: no em, metrics divided by 1
        // A full head table has 54 bytes, so one byte less makes it unusable.
        test::set_table_length(b, "head", 53);
        auto r = parse_one(b);
        EXPECT_EQ(r.units_per_em, 0);
        EXPECT_FLOAT_EQ(r.cap_height_em, 700.0f);
    }
}

TEST(FaceRules, FeatureListsThatDoNotFitContributeNothing) {
    auto base = test::read_fixture("static.ttf");
    {
        auto b = base;
        put16(b, table_offset(b, "GSUB") + 6, 0);  // FeatureList offset 0
        auto f = parse_one(b).open_type_features;
        EXPECT_FALSE(f.ligatures);
        // The two tables are read independently, so losing the GSUB list leaves kern from GPOS in
        // place.
        EXPECT_EQ(f.all_features, (std::vector<db::FeatureInfo>{{"kern", "Kerning", "GPOS"}}));
    }
    {
        auto b = base;
        auto gsub = table_offset(b, "GSUB");
        // The count is the first field of the list. The list is dropped as a whole rather than
        // read up to the table's end, which leaves only kern.
        put16(b, gsub + test::be16(b, gsub + 6), 60000);  // feature count beyond the table
        EXPECT_EQ(parse_one(b).open_type_features.all_features.size(), 1u);
    }
    {
        auto b = base;
        // Three bytes cannot hold the table header, so kern is lost and the five GSUB features
        // remain of six.
        test::set_table_length(b, "GPOS", 3);
        EXPECT_EQ(parse_one(b).open_type_features.all_features.size(), 5u);
    }
}

TEST(FaceRules, CoverageFromTheBestMapOnly) {
    auto b = test::read_fixture("static.ttf");
    // The cmap header gives the number of subtables at offset 2; their records of 8 bytes follow
    // from offset 4, each beginning with the platform id.
    auto cmap = table_offset(b, "cmap");
    // Every subtable marked as a non-Unicode platform leaves the face without code points.
    for (std::size_t i = 0; i < test::be16(b, cmap + 2); ++i) put16(b, cmap + 4 + i * 8, 2);
    auto r = parse_one(b);
    EXPECT_EQ(r.unicode_blocks, std::vector<std::uint8_t>(9, 0));
    EXPECT_TRUE(r.script_support.empty());
    // Glyphs are found through code points, so without a usable map there is nothing to measure
    // either.
    EXPECT_EQ(r.outline_metrics, db::OutlineMetrics{});
}

}  // namespace
}  // namespace zelk::index
