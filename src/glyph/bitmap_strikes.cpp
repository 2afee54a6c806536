/*
 * Finds the embedded bitmap sizes of a font face and picks the one that suits a glyph and a target
 * size. strikes_of chooses a table and lists its ppem values; best_strike takes that list back,
 * with the same face, and tests strike by strike whether the glyph has data. List positions are
 * strike indexes in the table, so the two must stay aligned. Reads yield nothing when out of
 * range, and places that dereference them directly rely on an earlier fits check.
 */
#include "glyph/bitmap_strikes.h"

namespace zelk::glyph {
namespace {

using index::Bytes;
using index::read_u16;
using index::read_u32;

constexpr std::size_t kBitmapSize = 48;

// Offsets of consecutive glyphs' data: a glyph is held when its next offset is larger.
template <typename Read>
bool grows(Read read, std::size_t i) {
    // Equal offsets mean an empty glyph, and an offset that cannot be read counts as not held.
    auto a = read(i), b = read(i + 1);
    return a && b && *b > *a;
}

// Decides by the subtable's format whether the glyph has data. `glyph` must not be below `first`,
// or the index would wrap; located_holds checks that. In format 3, glyph 12 with first 10 has
// index 2 and compares the offsets at sub + 12 and sub + 14.
bool index_subtable_holds(Bytes t, std::size_t sub, std::uint16_t first, std::uint16_t glyph) {
    auto format = read_u16(t, sub);
    if (!format) return false;
    std::size_t i = glyph - first;
    switch (*format) {
        case 1: return grows([&](std::size_t k) { return read_u32(t, sub + 8 + 4 * k); }, i);
        case 3: return grows([&](std::size_t k) { return read_u16(t, sub + 8 + 2 * k); }, i);
        case 2: {
            // All glyphs of the range share one size here, so the caller's range check already
            // settles membership.
            auto size = read_u32(t, sub + 8);
            return size && *size > 0;
        }
        case 4: {
            auto count = read_u32(t, sub + 8);
            // The array has one pair more than its count, whose offset closes the last glyph's
            // data.
            if (!count || !index::fits(t, sub + 12, (std::size_t{*count} + 1) * 4)) return false;
            for (std::size_t k = 0; k < *count; ++k) {
                std::size_t pair = sub + 12 + 4 * k;
                // Each pair is a glyph id and an offset of two bytes each, so pair + 6 is the
                // offset in the next pair.
                if (*read_u16(t, pair) == glyph) return *read_u16(t, pair + 6) > *read_u16(t, pair + 2);
            }
            return false;
        }
        case 5: {
            // Glyphs share one size but are listed one by one; eight bytes of shared metrics lie
            // between the size and the count.
            auto size = read_u32(t, sub + 8), count = read_u32(t, sub + 20);
            if (!size || *size == 0 || !count || !index::fits(t, sub + 24, std::size_t{*count} * 2)) return false;
            for (std::size_t k = 0; k < *count; ++k) {
                if (*read_u16(t, sub + 24 + 2 * k) == glyph) return true;
            }
            return false;
        }
        default: return false;
    }
}

// Checks the strike's overall glyph range first, then walks its subtable list for the range that
// contains the glyph.
bool located_holds(Bytes t, std::size_t strike, std::uint16_t glyph) {
    std::size_t rec = 8 + kBitmapSize * strike;
    auto array_at = read_u32(t, rec), subtables = read_u32(t, rec + 8);
    auto start = read_u16(t, rec + 40), end = read_u16(t, rec + 42);
    if (!array_at || !subtables || !start || !end || glyph < *start || glyph > *end) return false;
    if (!index::fits(t, *array_at, std::size_t{*subtables} * 8)) return false;
    for (std::size_t k = 0; k < *subtables; ++k) {
        std::size_t entry = *array_at + 8 * k;
        auto first = *read_u16(t, entry), last = *read_u16(t, entry + 2);
        if (glyph < first || glyph > last) continue;
        // The offset counts from the start of the subtable array, not of the table. The first
        // matching range decides, and later ones are not tried.
        return index_subtable_holds(t, *array_at + std::size_t{*read_u32(t, entry + 4)}, first, glyph);
    }
    return false;
}

// An sbix strike does not store its glyph count, so the bound comes from maxp. The offsets follow
// a four-byte strike header: glyph 3 compares those at + 16 and + 20.
bool sbix_holds(const index::FaceTables& face, Bytes t, std::size_t strike, std::uint16_t glyph) {
    auto maxp = face.table(index::make_tag("maxp"));
    auto glyphs = maxp ? read_u16(*maxp, 4) : std::nullopt;
    auto at = read_u32(t, 8 + 4 * strike);
    if (!glyphs || !at || glyph >= *glyphs) return false;
    return grows([&](std::size_t k) { return read_u32(t, *at + 4 + 4 * k); }, glyph);
}

std::optional<Bytes> table_of(const index::FaceTables& face, StrikeTable which) {
    switch (which) {
        case StrikeTable::Cblc: return face.table(index::make_tag("CBLC"));
        case StrikeTable::Eblc: return face.table(index::make_tag("EBLC"));
        case StrikeTable::Sbix: return face.table(index::make_tag("sbix"));
        default: return std::nullopt;
    }
}

std::vector<std::uint16_t> sbix_ppems(Bytes t) {
    std::vector<std::uint16_t> out;
    auto count = read_u32(t, 4);
    if (!count || !index::fits(t, 8, std::size_t{*count} * 4)) return out;
    for (std::size_t i = 0; i < *count; ++i) {
        auto ppem = read_u16(t, *read_u32(t, 8 + 4 * i));
        // One unreadable strike empties the whole list, as skipping it would shift the indexes of
        // those after it.
        if (!ppem) return {};
        out.push_back(*ppem);
    }
    return out;
}

// The ppemY of each BitmapSize record.
std::vector<std::uint16_t> located_ppems(Bytes t) {
    std::vector<std::uint16_t> out;
    auto count = read_u32(t, 4);
    if (!count || !index::fits(t, 8, std::size_t{*count} * kBitmapSize)) return out;
    for (std::size_t i = 0; i < *count; ++i) out.push_back(t[8 + kBitmapSize * i + 45]);
    return out;
}

}  // namespace

// The first table present wins, even when its list turns out empty; the later ones are then not
// consulted.
Strikes strikes_of(const index::FaceTables& face) {
    for (auto which : {StrikeTable::Cblc, StrikeTable::Eblc, StrikeTable::Sbix}) {
        auto t = table_of(face, which);
        if (!t) continue;
        return {which, which == StrikeTable::Sbix ? sbix_ppems(*t) : located_ppems(*t)};
    }
    return {};
}

// Returns the first strike holding the glyph at or above the target, else the last one holding it.
// With ppem 20, 40 and 96, all holding the glyph, target 32 gives index 1 and target 128 gives
// index 2. The result is the closest larger size only if strikes are stored in rising order.
std::optional<std::size_t> best_strike(const index::FaceTables& face, const Strikes& strikes, std::uint16_t glyph,
                                       std::uint32_t target) {
    auto t = table_of(face, strikes.table);
    if (!t) return std::nullopt;
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < strikes.ppem.size(); ++i) {
        bool held = strikes.table == StrikeTable::Sbix ? sbix_holds(face, *t, i, glyph) : located_holds(*t, i, glyph);
        if (!held) continue;
        if (strikes.ppem[i] >= target) return i;
        last = i;
    }
    return last;
}

}  // namespace zelk::glyph
