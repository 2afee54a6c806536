/*
 * Checks how four-byte feature tags, each paired with its table, become sorted and named infos.
 * Hand-built entries pass through sort_feature_entries and then feature_infos, and whole records
 * are compared. The last test leaves out the sort, so it shows what feature_infos itself does with
 * bytes that are not plain letters.
 */
#include "index/feature_names.h"

#include <gtest/gtest.h>

namespace zelk::index {
namespace {

// The array reference accepts four characters plus the closing NUL, so a tag literal of another
// length does not compile.
FeatureEntry entry(const char (&tag)[5], std::string_view table) {
    return {{std::uint8_t(tag[0]), std::uint8_t(tag[1]), std::uint8_t(tag[2]), std::uint8_t(tag[3])}, table};
}

TEST(FeatureNames, SortedWithoutRepeatsKeepingBothTables) {
    // Seven entries become five: kern/GPOS and liga/GSUB each lose a repeat, while mark stays
    // twice because its tables differ, GPOS first.
    auto sorted = sort_feature_entries({entry("kern", "GPOS"), entry("liga", "GSUB"), entry("kern", "GPOS"),
                                        entry("aalt", "GSUB"), entry("liga", "GSUB"), entry("mark", "GSUB"),
                                        entry("mark", "GPOS")});
    auto infos = feature_infos(sorted);
    std::vector<db::FeatureInfo> expected = {
        {"aalt", "Access All Alternates", "GSUB"}, {"kern", "Kerning", "GPOS"},
        {"liga", "Standard Ligatures", "GSUB"},    {"mark", "Mark Positioning", "GPOS"},
        {"mark", "Mark Positioning", "GSUB"},
    };
    EXPECT_EQ(infos, expected);
}

TEST(FeatureNames, DisplayNames) {
    // Numbered tags need exactly two digits in range, ss 1 to 20 and cv 1 to 99. The name drops a
    // leading zero, and upper case does not match.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"ss01", "Stylistic Set 1"},      {"ss07", "Stylistic Set 7"},     {"ss20", "Stylistic Set 20"},
        {"ss21", "Unknown feature"},      {"ss00", "Unknown feature"},     {"SS01", "Unknown feature"},
        {"cv01", "Character Variant 1"},  {"cv10", "Character Variant 10"}, {"cv11", "Character Variant 11"},
        {"cv99", "Character Variant 99"}, {"cv00", "Unknown feature"},     {"cv1", "Unknown feature"},
        {"cv1a", "Unknown feature"},      {"cv100", "Unknown feature"},    {"CV11", "Unknown feature"},
        {"mgrk", "Mathematical Greek"},   {"mlig", "Mathematical Greek"},  {"onum", "Oldstyle Figures"},
        {"cpsp", "Capital Spacing"},      {"fwid", "Full Widths"},         {"hwid", "Half Widths"},
        {"xyzw", "Unknown feature"},
        {"ccmp", "Glyph Composition / Decomposition"}, {"zero", "Slashed Zero"}, {"aalt", "Access All Alternates"},
        {"c2sc", "Capitals to Small Capitals"}, {"fin2", "Terminal Forms #2"},
        {"vrt2", "Vertical Alternates and Rotation"},
    };
    for (auto [tag, name] : cases) EXPECT_EQ(feature_display_name(tag), name) << tag;
}

TEST(FeatureNames, OddTagBytes) {
    std::vector<FeatureEntry> entries = {
        {{'a', 'b', 0, 0}, "GSUB"},
        {{0, 0, 0, 0}, "GSUB"},
        {{0xFF, 'a', 'b', 'c'}, "GPOS"},
        {{'a', 0, 'b', ' '}, "GPOS"},
    };
    auto infos = feature_infos(entries);
    // Padding NULs at the end are cut, so the first tag reads "ab". The all-zero tag and the one
    // starting with 0xFF yield no info.
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0], (db::FeatureInfo{"ab", "Unknown feature", "GSUB"}));
    // The explicit length is needed because a plain literal would end at the inner NUL.
    EXPECT_EQ(infos[1].tag, std::string("a\0b ", 4));
}

}  // namespace
}  // namespace zelk::index
