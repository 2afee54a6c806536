// Damaged fonts through the glyph table and the palette reader: nothing may crash, read out of
// bounds or fail other than with a parse error.
#include <gtest/gtest.h>

#include "commands/inspection_commands.h"
#include "index/font_patch.h"

namespace zelk::commands::fonts {
namespace {

// Feeds damaged fonts to the glyph table and palette readers and accepts two outcomes: a JSON
// array or an error of kind FontParse. Every damaged copy goes through both readers for faces 0
// and 1. The parameterized tests cut a fixture short, flip its bytes or write extreme values into
// it, and a separate test limits the flips to the palette table.
void read_everything(const test::FontBytes& bytes) {
    for (std::uint64_t face : {0, 1}) {
        for (auto* read : {glyph_table, color_palettes}) {
            auto r = read(bytes, face);
            if (!r.ok()) {
                EXPECT_EQ(r.error().kind, base::ErrorKind::FontParse) << r.error().display();
                continue;
            }
            EXPECT_TRUE(r->is_array());
        }
    }
}

class InspectionFuzz : public testing::TestWithParam<const char*> {};

TEST_P(InspectionFuzz, TruncatedAtEveryLength) {
    test::for_each_truncation(test::read_fixture(GetParam()), 3, read_everything);
}

TEST_P(InspectionFuzz, FlippedBytes) { test::for_each_flipped(test::read_fixture(GetParam()), 600, 16, read_everything); }

TEST_P(InspectionFuzz, ExtremeValuesInTables) {
    auto full = test::read_fixture(GetParam());
    // Skips the 12-byte header and 16 bytes for each table record, so the directory still leads to
    // the damaged tables; ten tables give 172. A collection starts at a fixed 64 instead.
    std::size_t start = std::string(full.begin(), full.begin() + 4) == "ttcf" ? 64 : 12 + 16 * std::size_t{test::be16(full, 4)};
    for (std::size_t at = start; at + 1 < full.size(); at += 2) {
        // As signed 16-bit numbers these are -1, 0 and -32768.
        for (std::uint16_t v : {std::uint16_t{0xFFFF}, std::uint16_t{0}, std::uint16_t{0x8000}}) {
            auto b = full;
            test::put16(b, at, v);
            read_everything(b);
        }
    }
}

TEST(InspectionFuzzPalettes, FlippedCpalBytes) {
    auto full = test::read_fixture("colr.ttf");
    const std::size_t at = test::table_offset(full, "CPAL");
    // The length stands 12 bytes into a table record, after tag, checksum and offset.
    const std::size_t length = test::be32(full, test::table_record(full, "CPAL") + 12);
    test::FontBytes cpal(full.begin() + std::ptrdiff_t(at), full.begin() + std::ptrdiff_t(at + length));
    test::for_each_flipped(cpal, 3000, 6, [&](const test::FontBytes& damaged) {
        auto b = full;
        // The damaged table has its old length and goes back to its old place, so the rest of the
        // font stays readable.
        std::copy(damaged.begin(), damaged.end(), b.begin() + std::ptrdiff_t(at));
        read_everything(b);
    });
}

INSTANTIATE_TEST_SUITE_P(Fixtures, InspectionFuzz,
                         testing::Values("colr.ttf", "cubic.otf", "cmap_rules.ttf", "symbol_cmap.ttf", "duo.ttc",
                                         "static.ttf"),
                         [](const auto& info) {
                             std::string n = info.param;
                             // Test names may hold only letters, digits and underscores, so
                             // "colr.ttf" becomes "colr_ttf".
                             for (auto& c : n) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
}  // namespace zelk::commands::fonts
