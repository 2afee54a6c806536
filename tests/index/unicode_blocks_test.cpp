#include "index/unicode_blocks.h"

#include <gtest/gtest.h>

namespace zelk::index {
namespace {

using Bits = std::vector<std::uint8_t>;

Bits bits_of(std::initializer_list<std::uint32_t> cps) {
    std::vector<std::uint32_t> v(cps);
    return blocks_bitset(v);
}

TEST(UnicodeBlocks, TableRowsAreInBitOrderAndDisjoint) {
    ASSERT_EQ(CURATED_BLOCKS.size(), 71u);
    for (std::size_t i = 0; i < CURATED_BLOCKS.size(); ++i) {
        const auto& a = CURATED_BLOCKS[i];
        EXPECT_EQ(a.bit, i) << a.name;
        EXPECT_LE(a.first, a.last) << a.name;
        for (std::size_t j = i + 1; j < CURATED_BLOCKS.size(); ++j) {
            const auto& b = CURATED_BLOCKS[j];
            EXPECT_TRUE(a.last < b.first || b.last < a.first) << a.name << " overlaps " << b.name;
        }
    }
    EXPECT_EQ(CURATED_BLOCKS[5].name, "Latin Extended Additional");
    EXPECT_EQ(CURATED_BLOCKS[49].first, 0x27C0u);
    EXPECT_EQ(CURATED_BLOCKS[70].name, "Symbols and Pictographs Extended-A");
}

TEST(UnicodeBlocks, BitsetCases) {
    struct Case {
        std::vector<std::uint32_t> cps;
        Bits expected;
    };
    const Case cases[] = {
        {{0x41, 0xE9}, {0x03, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{0x1E00}, {0x20, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{0x27C0}, {0, 0, 0, 0, 0, 0, 0x02, 0, 0}},
        {{0x1FAFF}, {0, 0, 0, 0, 0, 0, 0, 0, 0x40}},
        {{0x2C60, 0xE000, 0x10FFFF}, Bits(9, 0)},
        {{}, Bits(9, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(blocks_bitset(c.cps), c.expected);
}

}  // namespace
}  // namespace zelk::index
