// Nominal glyphs through the cmap subtables, in table order, with the Unicode platform rule.
#include <gtest/gtest.h>

#include "glyph/nominal_glyph.h"
#include "index/font_patch.h"

namespace zelk::glyph {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Font tables are big-endian, so the high byte goes first. The casts keep 8 bits each, so anything
// above 16 bits in v is lost.
void u16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
// High half first, which keeps the four bytes big-endian.
void u32(Bytes& b, std::uint32_t v) {
    u16(b, v >> 16);
    u16(b, v & 0xFFFF);
}

// Subtables mapping 'A' (0x41) to `glyph`, one per format.
Bytes format0(std::uint8_t glyph) {
    Bytes b;
    // Format, length and language, then one byte for each of 256 codes: 6 + 256 = 262.
    u16(b, 0), u16(b, 262), u16(b, 0);
    for (int c = 0; c < 256; ++c) b.push_back(c == 0x41 ? glyph : 0);
    return b;
}
Bytes format2(std::uint16_t glyph) {
    // Every key 0: one-byte codes through subheader 0, first code 0x40, two entries.
    Bytes b;
    // The length is the 6-byte header, 256 two-byte keys, one 8-byte subheader and two two-byte
    // glyph ids.
    u16(b, 2), u16(b, 6 + 512 + 8 + 4), u16(b, 0);
    for (int i = 0; i < 256; ++i) u16(b, 0);
    u16(b, 0x40), u16(b, 2), u16(b, 0), u16(b, 2);  // range offset 2: the array right after
    // The first entry belongs to code 0x40 and the second to 0x41. The 7 is there to be returned
    // if the lookup is off by one.
    u16(b, 7), u16(b, glyph);
    return b;
}
Bytes format4(std::uint16_t glyph) {
    Bytes b;
    // 32 is the full length in bytes, and the first 4 after the language is twice the segment
    // count: one segment for 'A' and the closing one at 0xFFFF.
    u16(b, 4), u16(b, 32), u16(b, 0), u16(b, 4), u16(b, 4), u16(b, 1), u16(b, 0);
    u16(b, 0x41), u16(b, 0xFFFF), u16(b, 0);                       // ends, pad
    u16(b, 0x41), u16(b, 0xFFFF);                                   // starts
    // Deltas are added modulo 65536. For glyph 9 the delta is 9 - 65 = -56, stored as 0xFFC8, and
    // 0x41 + 0xFFC8 wraps to 9. The closing segment's delta of 1 turns 0xFFFF into glyph 0.
    u16(b, (glyph - 0x41) & 0xFFFF), u16(b, 1);                     // deltas
    // A range offset of 0 means the glyph comes from the delta alone, with no glyph array.
    u16(b, 0), u16(b, 0);                                           // range offsets
    return b;
}
Bytes format6(std::uint16_t glyph) {
    Bytes b;
    // Starts at code 0x40 with two entries, so 0x41 is the second; the 3 before it would reveal a
    // lookup that is off by one.
    u16(b, 6), u16(b, 14), u16(b, 0), u16(b, 0x40), u16(b, 2), u16(b, 3), u16(b, glyph);
    return b;
}
// The start is a parameter so that a test can place the single entry beyond U+FFFF, as the 32-bit
// fields allow.
Bytes format10(std::uint16_t glyph, std::uint32_t first = 0x41) {
    Bytes b;
    u16(b, 10), u16(b, 0), u32(b, 22), u32(b, 0), u32(b, first), u32(b, 1), u16(b, glyph);
    return b;
}
// Formats 12 and 13 share this layout: a 16-byte header, then 12 bytes per group of first code,
// last code and glyph. They differ in meaning: format 12 counts up from the glyph, format 13 gives
// every code in the group the same one.
Bytes groups(std::uint16_t format, std::vector<std::array<std::uint32_t, 3>> gs) {
    Bytes b;
    u16(b, format), u16(b, 0), u32(b, 16 + 12 * static_cast<std::uint32_t>(gs.size())), u32(b, 0);
    u32(b, static_cast<std::uint32_t>(gs.size()));
    for (auto& g : gs) u32(b, g[0]), u32(b, g[1]), u32(b, g[2]);
    return b;
}
// A well-formed subtable with no variation records, so its length is just the 10 bytes of the
// header.
Bytes format14() {
    Bytes b;
    u16(b, 14), u32(b, 10), u32(b, 0);
    return b;
}

struct Record {
    std::uint16_t platform, encoding;
    Bytes subtable;
};

// Builds a cmap table in storage: a 4-byte header, 8 bytes per record, then the subtables. Offsets
// are worked out before any subtable is appended, so both loops must go through the records in the
// same order. The returned tables are built over storage, which the caller must keep alive and
// unchanged.
index::FaceTables face_with(const std::vector<Record>& records, Bytes& storage) {
    storage.clear();
    u16(storage, 0), u16(storage, static_cast<std::uint32_t>(records.size()));
    std::uint32_t offset = 4 + 8 * static_cast<std::uint32_t>(records.size());
    for (const auto& r : records) {
        u16(storage, r.platform), u16(storage, r.encoding), u32(storage, offset);
        offset += static_cast<std::uint32_t>(r.subtable.size());
    }
    for (const auto& r : records) storage.insert(storage.end(), r.subtable.begin(), r.subtable.end());
    return index::FaceTables{{{index::make_tag("cmap"), storage}}};
}

std::optional<std::uint16_t> look_up(const std::vector<Record>& records, std::uint32_t c) {
    Bytes storage;
    return nominal_glyph(face_with(records, storage), c);
}

TEST(NominalGlyph, PlatformRuleAndTableOrder) {
    using Cases = std::vector<Record>;
    // Glyphs in format 12 count from the group's start: U+1F601 is one past U+1F600, so 40 becomes
    // 41, and 0x43 is two past 0x41, so 3 becomes 5. In format 13 code 0x50 stays at 7. Records
    // that are skipped or don't map the character let the search go on to the next one.
    const struct {
        const char* name;
        Cases records;
        std::uint32_t code_point;
        std::optional<std::uint16_t> glyph;
    } cases[] = {
        {"mac only", {{1, 0, format0(5)}}, 0x41, std::nullopt},
        {"windows bmp format 4", {{3, 1, format4(9)}}, 0x41, 9},
        {"mac skipped, windows read", {{1, 0, format0(5)}, {3, 1, format4(9)}}, 0x41, 9},
        {"first mapping wins", {{0, 3, format4(11)}, {3, 1, format4(9)}}, 0x41, 11},
        {"unmapped falls through", {{0, 3, format4(11)}, {3, 1, format4(9)}}, 0x42, std::nullopt},
        {"format 0 zero is unmapped", {{0, 0, format0(0)}, {3, 1, format4(9)}}, 0x41, 9},
        {"format 0", {{0, 0, format0(5)}}, 0x41, 5},
        {"format 2", {{0, 0, format2(17)}}, 0x41, 17},
        {"format 6", {{0, 0, format6(23)}}, 0x41, 23},
        {"format 10", {{0, 0, format10(29, 0x1F600)}}, 0x1F600, 29},
        {"windows symbol skipped", {{3, 0, format4(9)}}, 0x41, std::nullopt},
        {"format 14 skipped", {{0, 5, format14()}, {3, 1, format4(9)}}, 0x41, 9},
        {"supplementary via platform 0", {{0, 4, groups(12, {{0x1F600, 0x1F64F, 40}})}}, 0x1F601, 41},
        {"supplementary via 3/10 format 12", {{3, 10, groups(12, {{0x1F600, 0x1F64F, 40}})}}, 0x1F602, 42},
        {"3/10 in format 4 skipped", {{3, 10, format4(9)}}, 0x41, std::nullopt},
        {"format 13 many to one", {{3, 10, groups(13, {{0x41, 0x5A, 7}})}}, 0x50, 7},
        {"format 12 groups searched", {{0, 4, groups(12, {{0x20, 0x21, 1}, {0x41, 0x43, 3}, {0x100, 0x100, 9}})}},
         0x43, 5},
        {"format 12 past 65535 unmapped", {{0, 4, groups(12, {{0x41, 0x41, 70000}})}}, 0x41, std::nullopt},
        {"format 8 skipped", {{0, 4, Bytes{0, 8, 0, 0}}}, 0x41, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(look_up(c.records, c.code_point), c.glyph) << c.name;
}

TEST(NominalGlyph, NoCmapOrDamagedRecords) {
    EXPECT_EQ(nominal_glyph(index::FaceTables{}, 0x41), std::nullopt);
    Bytes storage;
    auto face = face_with({{3, 1, format4(9)}}, storage);
    // Cuts the table at every length short of the whole. A cut may hide the mapping, but it must
    // never yield a glyph other than 9.
    for (std::size_t n = 0; n < storage.size(); ++n) {
        index::FaceTables cut{{{index::make_tag("cmap"), index::Bytes(storage).first(n)}}};
        auto g = nominal_glyph(cut, 0x41);
        EXPECT_TRUE(!g || *g == 9) << n;
    }
    // The uncut table still maps the character, so the empty answers in the loop come from the
    // cuts.
    EXPECT_EQ(nominal_glyph(face, 0x41), 9);
}

TEST(NominalGlyph, FixtureFontAgreesWithItsCharacterMap) {
    auto bytes = test::read_fixture("static.ttf");
    auto face = index::open_face(bytes, 0);
    ASSERT_TRUE(face.ok());
    // Glyph order of the fixture: .notdef, space, A, a, ...
    EXPECT_EQ(nominal_glyph(*face, 0x20), 1);
    EXPECT_EQ(nominal_glyph(*face, 0x41), 2);
    EXPECT_EQ(nominal_glyph(*face, 0x61), 3);
    // An unmapped character gives no value, not glyph 0, so callers can tell it from a real
    // mapping.
    EXPECT_EQ(nominal_glyph(*face, 0x42), std::nullopt);
}

}  // namespace
}  // namespace zelk::glyph
