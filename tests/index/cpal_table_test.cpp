// Colour palettes from CPAL bytes: what a damaged or short table still gives, and the cap on colours.
#include "index/cpal_table.h"

#include <gtest/gtest.h>

#include <string>

namespace zelk::index {
namespace {

using Table = std::vector<std::uint8_t>;

void u16(Table& t, std::uint32_t v) { t.insert(t.end(), {std::uint8_t(v >> 8), std::uint8_t(v)}); }
void u32(Table& t, std::uint32_t v) {
    u16(t, v >> 16);
    u16(t, v & 0xFFFF);
}

// A CPAL table: header, palette indices, [types offset, 0, 0 for version 1], [types], records.
Table cpal(std::uint16_t version, std::uint16_t entries, std::vector<std::uint16_t> firsts,
           std::vector<std::array<std::uint8_t, 4>> records, std::vector<std::uint32_t> types = {}) {
    // The record count and palette count are taken from the vectors, so a damaged table is made
    // afterwards with cut or with_u32.
    Table t;
    // Twelve fixed bytes, two per palette, and three more offsets in version 1: one version 1
    // palette gives 12 + 2 + 12 = 26.
    const std::size_t header = 12 + 2 * firsts.size() + (version ? 12 : 0);
    // An offset of 0 says that there is no types array.
    const std::size_t types_at = types.empty() ? 0 : header;
    u16(t, version);
    u16(t, entries);
    u16(t, std::uint16_t(firsts.size()));
    u16(t, std::uint16_t(records.size()));
    u32(t, std::uint32_t(header + 4 * types.size()));
    for (auto f : firsts) u16(t, f);
    if (version) {
        u32(t, std::uint32_t(types_at));
        u32(t, 0);
        u32(t, 0);
    }
    for (auto v : types) u32(t, v);
    for (const auto& r : records) t.insert(t.end(), r.begin(), r.end());
    return t;
}

// Turns the result into one comparable string: the error text, or each palette with its type and
// colours. No palettes at all gives an empty string, while a palette without colours still shows
// as "type 0:;".
std::string describe(const Result<std::vector<Palette>>& r) {
    if (!r.ok()) return r.error().display();
    std::string out;
    for (const auto& p : r.value()) {
        out += "type " + std::to_string(p.type) + ":";
        for (const auto& c : p.colors) {
            out += " [" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "]";
        }
        out += ";";
    }
    return out;
}

std::string read(const Table& t) {
    FaceTables face;
    face.tables.push_back({make_tag("CPAL"), t});
    return describe(read_palettes(face));
}

Table cut(Table t, std::size_t n) {
    t.resize(n);
    return t;
}

// Overwrites one big-endian field in place. Offset 8 is where the records start; offset 14 is the
// types offset of a version 1 table with one palette, 12 + 2.
Table with_u32(Table t, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) t[at + i] = std::uint8_t(v >> (24 - 8 * i));
    return t;
}

// Records are stored blue first, so 0x10, 0x20, 0x30 reads as [48,32,16], and alpha is dropped.
// With two records a palette starting at 2 stays in the list but is empty. Type 0xFFFFFFFF comes
// out as 3, so only the low two bits count. Records that do not fit leave no palettes, whereas a
// bad types offset costs only the types.
TEST(CpalTable, Cases) {
    const std::array<std::uint8_t, 4> bgra = {0x10, 0x20, 0x30, 0x80}, white = {255, 255, 255, 255};
    const auto two = cpal(0, 2, {0, 1}, {bgra, white});
    const std::pair<Table, std::string> cases[] = {
        {two, "type 0: [48,32,16] [255,255,255];type 0: [255,255,255];"},
        {cpal(0, 1, {0, 2, 1}, {bgra, white}), "type 0: [48,32,16];type 0:;type 0: [255,255,255];"},
        {cpal(0, 0, {0}, {bgra}), "type 0:;"},
        {cpal(1, 1, {0, 0, 0}, {bgra}, {1, 2, 0xFFFFFFFF}), "type 1: [48,32,16];type 2: [48,32,16];type 3: [48,32,16];"},
        {cpal(1, 1, {0}, {bgra}), "type 0: [48,32,16];"},
        // Version 1 whose types array would run past the table.
        {with_u32(cpal(1, 1, {0}, {bgra}), 14, 100), "type 0: [48,32,16];"},
        {{}, ""},
        {cut(two, 5), ""},
        {cut(two, 15), ""},
        {cut(two, two.size() - 1), ""},
        {with_u32(two, 8, 0), ""},
        {with_u32(two, 8, 1000), ""},
        {cpal(0, 1, {}, {bgra}), ""},
    };
    for (const auto& [table, answer] : cases) EXPECT_EQ(read(table), answer) << testing::PrintToString(table);
    FaceTables none;
    EXPECT_EQ(describe(read_palettes(none)), "");
}

TEST(CpalTable, BillionsOfColoursAreRefused) {
    // Every one of 65535 palettes claims all 65535 records: 4.3e9 colours from 400 kB.
    std::vector<std::uint16_t> firsts(65535, 0);
    std::vector<std::array<std::uint8_t, 4>> records(65535, {1, 2, 3, 4});
    EXPECT_EQ(read(cpal(0, 65535, firsts, records)), "font parse error: Malformed data: 'too many palette colours'");
    // Exactly at the cap is still answered.
    std::vector<std::uint16_t> sixteen(16, 0);
    // The header counts records in 16 bits, so 65535 is the most it can state. Sixteen palettes of
    // that many make 1,048,560 colours.
    std::vector<std::array<std::uint8_t, 4>> many(65536 - 1, {1, 2, 3, 4});
    const auto table = cpal(0, 65535, sixteen, many);
    FaceTables face;
    face.tables.push_back({make_tag("CPAL"), table});
    auto r = read_palettes(face);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->size(), 16u);
}

}  // namespace
}  // namespace zelk::index
