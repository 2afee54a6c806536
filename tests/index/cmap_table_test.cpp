/*
 * Builds cmap tables byte by byte and checks which subtable is chosen and what it maps. The format
 * builders produce subtables, and CmapFace joins them behind a directory and puts the result into
 * a FaceTables. Each test then takes the map from best_char_map and, where there is one, asks it
 * for single glyphs or for the list of mapped code points. Glyph 0 stands for "not mapped"
 * throughout, so such code points are absent from that list.
 */
#include "index/cmap_table.h"

#include <gtest/gtest.h>

namespace zelk::index {
namespace {

// Appends big-endian numbers, the byte order of font files. u16 keeps only the low 16 bits of its
// argument.
struct Writer {
    std::vector<std::uint8_t> b;
    void u16(std::uint32_t v) {
        b.push_back(std::uint8_t(v >> 8));
        b.push_back(std::uint8_t(v));
    }
    void u32(std::uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
};

struct Segment {
    std::uint16_t start, end, delta, range_offset;
};

// The segments are written as four parallel arrays, so each field is looped over separately. The
// caller supplies the closing 0xFFFF segment; the length and search fields stay 0, so the reader
// has to manage without them.
std::vector<std::uint8_t> format4(const std::vector<Segment>& segs, const std::vector<std::uint16_t>& glyphs = {}) {
    Writer w;
    w.u16(4);
    w.u16(0);
    w.u16(0);
    w.u16(std::uint32_t(segs.size() * 2));
    w.u16(0), w.u16(0), w.u16(0);
    for (auto s : segs) w.u16(s.end);
    // The format puts a reserved word between the end codes and the start codes.
    w.u16(0);
    for (auto s : segs) w.u16(s.start);
    for (auto s : segs) w.u16(s.delta);
    for (auto s : segs) w.u16(s.range_offset);
    for (auto g : glyphs) w.u16(g);
    return w.b;
}

std::vector<std::uint8_t> format12(const std::vector<std::array<std::uint32_t, 3>>& groups) {
    Writer w;
    w.u16(12);
    w.u16(0);
    w.u32(std::uint32_t(16 + groups.size() * 12));
    w.u32(0);
    w.u32(std::uint32_t(groups.size()));
    for (auto g : groups) w.u32(g[0]), w.u32(g[1]), w.u32(g[2]);
    return w.b;
}

// A cmap table with the given (platform, encoding, subtable) records.
struct CmapFace {
    std::vector<std::uint8_t> bytes;
    FaceTables face;
    CmapFace(const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::vector<std::uint8_t>>>& subtables) {
        Writer w;
        w.u16(0);
        w.u16(std::uint32_t(subtables.size()));
        // Subtables follow the 4-byte header and the 8-byte records: with two records the first
        // starts at 4 + 16 = 20.
        std::uint32_t offset = 4 + 8 * std::uint32_t(subtables.size());
        for (const auto& [p, e, data] : subtables) {
            w.u16(p), w.u16(e), w.u32(offset);
            offset += std::uint32_t(data.size());
        }
        for (const auto& st : subtables) {
            const auto& data = std::get<2>(st);
            w.b.insert(w.b.end(), data.begin(), data.end());
        }
        bytes = std::move(w.b);
        face.tables.push_back({make_tag("cmap"), Bytes(bytes)});
    }
};

// The (3, 0) record wins although it is listed second. Its delta works modulo 65536: 0xF06F + (5 -
// 0xF06F) gives glyph 5.
TEST(CmapTable, SymbolMapComesFirst) {
    CmapFace f({{3, 1, format4({{0x41, 0x41, 100, 0}, {0xFFFF, 0xFFFF, 1, 0}})},
                {3, 0, format4({{0xF06F, 0xF06F, std::uint16_t(5 - 0xF06F), 0}, {0xFFFF, 0xFFFF, 1, 0}})}});
    auto map = best_char_map(f.face);
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->symbol);
    EXPECT_EQ(glyph_for(*map, 0xF06F), 5u);
    EXPECT_EQ(glyph_for(*map, 0x41), 0u);
    EXPECT_EQ(mapped_code_points(*map), std::vector<std::uint32_t>{0xF06F});
}

TEST(CmapTable, FullRepertoireBeforeOtherUnicode) {
    CmapFace f({{0, 3, format4({{0x41, 0x41, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}})},
                {1, 0, format4({{0x42, 0x42, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}})},
                {3, 10, format12({{0x1F600, 0x1F601, 7}})}});
    auto map = best_char_map(f.face);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->format, 12);
    EXPECT_EQ(mapped_code_points(*map), (std::vector<std::uint32_t>{0x1F600, 0x1F601}));
    // The group starts at glyph 7, so its second code point has glyph 8.
    EXPECT_EQ(glyph_for(*map, 0x1F601), 8u);
}

// The (3, 10) record would be preferred, but its format 6 cannot be read here, so the choice falls
// to the next usable one.
TEST(CmapTable, OtherFormatsAreSkipped) {
    Writer f6;
    f6.u16(6), f6.u16(12), f6.u16(0), f6.u16(0x41), f6.u16(1), f6.u16(3);
    CmapFace f({{3, 10, f6.b}, {3, 1, format4({{0x61, 0x62, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}})}});
    auto map = best_char_map(f.face);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->format, 4);
    EXPECT_EQ(mapped_code_points(*map), (std::vector<std::uint32_t>{0x61, 0x62}));
}

// Three segments have three 2-byte offset slots, so 6 bytes on from the first slot is the start of
// the array.
TEST(CmapTable, Format4GlyphArrayAndZeroGlyphs) {
    // Segment 0 reads the glyph array: idRangeOffset points from its own slot to the array.
    auto sub = format4({{0x30, 0x32, 0, 6}, {0x41, 0x42, std::uint16_t(-0x41), 0}, {0xFFFF, 0xFFFF, 1, 0}},
                       {9, 0, 11});
    CmapFace f({{3, 1, sub}});
    auto map = best_char_map(f.face);
    ASSERT_TRUE(map);
    // 0x30 -> 9, 0x31 -> 0 (dropped), 0x32 -> 11, 0x41 -> 0 (dropped), 0x42 -> 1.
    EXPECT_EQ(mapped_code_points(*map), (std::vector<std::uint32_t>{0x30, 0x32, 0x42}));
    EXPECT_EQ(glyph_for(*map, 0x32), 11u);
    EXPECT_EQ(glyph_for(*map, 0x35), 0u);
}

TEST(CmapTable, DamagedRangesStayBounded) {
    // Overlapping and enormous groups: each code point is visited once and none lies past U+10FFFF.
    CmapFace f(
        {{3, 10, format12({{0x40, 0x42, 10}, {0x41, 0x43, 20}, {0x10FFFE, 0xFFFFFFFF, 5}, {0, 0xFFFFFFFF, 1}})}});
    auto map = best_char_map(f.face);
    ASSERT_TRUE(map);
    // The walk only moves forward. The second group adds just 0x43, the third stops at 0x10FFFF,
    // and the last, starting at 0, adds nothing, not even the code points below 0x40.
    EXPECT_EQ(mapped_code_points(*map), (std::vector<std::uint32_t>{0x40, 0x41, 0x42, 0x43, 0x10FFFE, 0x10FFFF}));
}

TEST(CmapTable, TruncatedSubtablesAreUnusable) {
    auto sub = format12({{0x41, 0x42, 1}});
    // One byte short of the 28 that the header and one group need.
    sub.resize(sub.size() - 1);
    CmapFace f({{3, 10, sub}});
    EXPECT_FALSE(best_char_map(f.face));
    auto f4 = format4({{0x41, 0x42, 1, 0}});
    // Fourteen bytes hold the seven header words and no segment arrays.
    f4.resize(14);
    CmapFace g({{3, 1, f4}});
    EXPECT_FALSE(best_char_map(g.face));
}

}  // namespace
}  // namespace zelk::index
