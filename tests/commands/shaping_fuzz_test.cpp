// Damaged fonts and arbitrary text through every reader of the shaping and health commands:
// nothing may crash, read out of bounds or fail other than with a parse error.
#include <gtest/gtest.h>

#include <random>

#include "commands/font_health.h"
#include "commands/shape_text.h"
#include "index/font_patch.h"
#include "index/glyph_names.h"
#include "shaping/paragraph.h"

namespace zelk::commands::fonts {
namespace {

const std::string kText = "office ffl fi אבג بر 123 \u202B\u05D0\u202C";

void check_and_shape_everything(const test::FontBytes& bytes) {
    auto report = run_health_checks(bytes);
    EXPECT_FALSE(report.issues.empty() && !report.healthy);
    for (std::uint64_t face : {0, 1}) {
        auto shaped = shape_text(bytes, face, kText, {});
        if (!shaped.ok()) {
            EXPECT_EQ(shaped.error().kind, base::ErrorKind::FontParse);
        }
        auto opened = index::open_face(bytes, face);
        if (!opened.ok()) continue;
        index::GlyphNames names(*opened);
        for (std::uint32_t gid = 0; gid < 70; ++gid) {
            auto name = names.name(gid, index::GlyphNameBound::FontGlyphCount);
            if (name) {
                EXPECT_LE(name->size(), 63u);
            }
            names.name(gid, index::GlyphNameBound::SourceGlyphCount);
        }
    }
}

class ShapingFuzz : public testing::TestWithParam<const char*> {};

TEST_P(ShapingFuzz, TruncatedAtEveryLength) {
    test::for_each_truncation(test::read_fixture(GetParam()), 3, check_and_shape_everything);
}

TEST_P(ShapingFuzz, FlippedBytes) {
    test::for_each_flipped(test::read_fixture(GetParam()), 600, 16, check_and_shape_everything);
}

TEST_P(ShapingFuzz, ExtremeValuesInTables) {
    auto full = test::read_fixture(GetParam());
    std::size_t start = std::string(full.begin(), full.begin() + 4) == "ttcf" ? 64 : 12 + 16 * std::size_t{test::be16(full, 4)};
    for (std::size_t at = start; at + 1 < full.size(); at += 2) {
        for (std::uint16_t v : {std::uint16_t{0xFFFF}, std::uint16_t{0}, std::uint16_t{0x8000}}) {
            auto b = full;
            test::put16(b, at, v);
            check_and_shape_everything(b);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ShapingFuzz,
                         testing::Values("health.ttf", "liga_fi.ttf", "cubic.otf", "names_pair.ttc",
                                         "arabic_no_gsub.ttf"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (auto& c : n) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(ShapingFuzzText, ArbitraryBytesAlwaysGiveRunsCoveringTheText) {
    std::mt19937 rng(5);
    const std::u32string alphabet = U"aZ1 \t\n\r\u05D0\u0628\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\u200F\u0300";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        int len = static_cast<int>(rng() % 40);
        for (int i = 0; i < len; ++i) {
            if (rng() % 8 == 0) {
                text += static_cast<char>(rng() % 256);
                continue;
            }
            char32_t c = alphabet[rng() % alphabet.size()];
            if (c < 0x80) text += static_cast<char>(c);
            else if (c < 0x800) text += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
            else text += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (c & 0x3F))};
        }
        std::string joined;
        auto runs = shaping::shape_paragraph(text);
        ASSERT_FALSE(runs.empty());
        for (const auto& r : runs) joined += r.text;
        EXPECT_EQ(joined, text);
    }
}

}  // namespace
}  // namespace zelk::commands::fonts
