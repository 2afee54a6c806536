/*
 * Finds a code point's glyph by trying the cmap's Unicode subtables one after another. Each
 * accepted subtable goes to the reader for its format, and a miss or glyph 0 there moves the
 * search on to the next. The readers take a span starting at the subtable, so their offsets are
 * relative to it. They return nothing for codes out of range and for data that runs past the end.
 */
#include "glyph/nominal_glyph.h"

namespace zelk::glyph {
namespace {

using index::Bytes;
using index::read_u16;
using index::read_u32;

using Lookup = std::optional<std::uint32_t>;

Lookup format0(Bytes t, std::uint32_t c) {
    if (c > 0xFF) return std::nullopt;
    if (!index::fits(t, 6 + c, 1)) return std::nullopt;
    return t[6 + c];
}

// High-byte mapping: a code below 256 whose key is 0 is a one-byte code through subheader 0.
Lookup format2(Bytes t, std::uint32_t c) {
    if (c > 0xFFFF) return std::nullopt;
    std::uint32_t high = c >> 8, low = c & 0xFF;
    std::uint32_t key_byte = c < 0x100 ? c : high;
    auto key = read_u16(t, 6 + 2 * key_byte);
    if (!key) return std::nullopt;
    // Keys hold the subheader index times 8. For 0x8140 the key is at byte 264; a key of 8 selects
    // subheader 1, at byte 526.
    std::size_t sub = *key / 8;
    if (c < 0x100) {
        // A nonzero key marks a lead byte, which is no character on its own.
        if (sub != 0) return std::nullopt;
        low = c;
    } else if (sub == 0) {
        // Key 0 marks the high byte as a one-byte code, so it cannot begin a two-byte one.
        return std::nullopt;
    }
    std::size_t header = 6 + 512 + 8 * sub;
    auto first = read_u16(t, header), count = read_u16(t, header + 2);
    auto delta = read_u16(t, header + 4), range = read_u16(t, header + 6);
    if (!first || !count || !delta || !range) return std::nullopt;
    if (low < *first || low - *first >= *count) return std::nullopt;
    // The range offset counts from its own position, header + 6, not from the start of the
    // subtable.
    auto g = read_u16(t, header + 6 + *range + 2 * (low - *first));
    if (!g || *g == 0) return std::nullopt;
    // The delta applies only to a nonzero entry and wraps at 16 bits, which lets it act as a
    // negative step.
    return (*g + *delta) & 0xFFFFu;
}

Lookup format4(Bytes t, std::uint32_t c) {
    if (c > 0xFFFF) return std::nullopt;
    auto seg_x2 = read_u16(t, 6);
    if (!seg_x2) return std::nullopt;
    std::size_t segs = *seg_x2 / 2u;
    // Four parallel arrays, with 2 padding bytes after the ends. Two segments put them at 14, 20,
    // 24 and 28.
    const std::size_t ends = 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                      ranges = deltas + 2 * segs;
    // The ranges come last, so this one check covers all four arrays and the unchecked reads
    // below.
    if (!index::fits(t, ranges, 2 * segs)) return std::nullopt;
    // The first segment whose end reaches the code point.
    std::size_t lo = 0, hi = segs;
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (*read_u16(t, ends + 2 * mid) < c) lo = mid + 1;
        else hi = mid;
    }
    if (lo == segs) return std::nullopt;
    std::uint32_t start = *read_u16(t, starts + 2 * lo);
    // The search compares ends only, so the code may still fall in the gap before this segment.
    if (c < start) return std::nullopt;
    std::uint32_t delta = *read_u16(t, deltas + 2 * lo);
    std::uint32_t range = *read_u16(t, ranges + 2 * lo);
    // Without a range offset the delta maps directly, modulo 65536: code 0x41 with delta 0xFFE3
    // gives 0x24.
    if (range == 0) return (c + delta) & 0xFFFFu;
    // The offset is in bytes from the segment's own range word. With that word at 30, an offset of
    // 4 and a code 3 past the start, the glyph is at byte 40.
    auto g = read_u16(t, ranges + 2 * lo + range + 2 * (c - start));
    if (!g || *g == 0) return std::nullopt;
    return (*g + delta) & 0xFFFFu;
}

// Formats 6 and 10: one run of consecutive codes.
Lookup trimmed(Bytes t, std::uint32_t c, std::uint32_t first, std::uint32_t count, std::size_t array) {
    // Comparing the difference rather than first + count avoids a 32-bit overflow; the first test
    // keeps the subtraction from wrapping.
    if (c < first || c - first >= count) return std::nullopt;
    return read_u16(t, array + 2 * std::size_t{c - first});
}

Lookup format6(Bytes t, std::uint32_t c) {
    auto first = read_u16(t, 6), count = read_u16(t, 8);
    if (!first || !count) return std::nullopt;
    return trimmed(t, c, *first, *count, 10);
}

Lookup format10(Bytes t, std::uint32_t c) {
    auto first = read_u32(t, 12), count = read_u32(t, 16);
    if (!first || !count) return std::nullopt;
    return trimmed(t, c, *first, *count, 20);
}

// Formats 12 and 13: sorted groups of (first code, last code, glyph); 13 maps a group to one glyph.
Lookup groups(Bytes t, std::uint32_t c, bool many_to_one) {
    auto count = read_u32(t, 12);
    if (!count || !index::fits(t, 16, std::size_t{*count} * 12)) return std::nullopt;
    std::size_t lo = 0, hi = *count;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        std::size_t g = 16 + 12 * mid;
        // Offset 4 of a group is its last code, so the search stops at the first group that ends
        // at or after c.
        if (*read_u32(t, g + 4) < c) lo = mid + 1;
        else hi = mid;
    }
    if (lo == *count) return std::nullopt;
    std::size_t g = 16 + 12 * lo;
    std::uint32_t first = *read_u32(t, g), glyph = *read_u32(t, g + 8);
    if (c < first) return std::nullopt;
    // For a group starting at 0x1F600 with glyph 500, code 0x1F602 gives 502 in format 12 and 500
    // in format 13. The 64-bit sum cannot wrap before the range test.
    std::uint64_t id = many_to_one ? glyph : std::uint64_t{glyph} + (c - first);
    if (id > 0xFFFF) return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

Lookup look_up(Bytes t, std::uint16_t format, std::uint32_t c) {
    switch (format) {
        case 0: return format0(t, c);
        case 2: return format2(t, c);
        case 4: return format4(t, c);
        case 6: return format6(t, c);
        case 10: return format10(t, c);
        case 12: return groups(t, c, false);
        case 13: return groups(t, c, true);
        default: return std::nullopt;
    }
}

bool unicode_record(std::uint16_t platform, std::uint16_t encoding, std::uint16_t format) {
    if (platform == 0) return true;
    if (platform != 3) return false;
    return encoding == 1 || (encoding == 10 && (format == 12 || format == 13));
}

}  // namespace

std::optional<std::uint16_t> nominal_glyph(const index::FaceTables& face, std::uint32_t code_point) {
    auto cmap = face.table(index::make_tag("cmap"));
    if (!cmap) return std::nullopt;
    auto count = read_u16(*cmap, 2);
    if (!count) return std::nullopt;
    for (std::size_t i = 0; i < *count; ++i) {
        std::size_t rec = 4 + 8 * i;
        auto platform = read_u16(*cmap, rec), encoding = read_u16(*cmap, rec + 2);
        auto offset = read_u32(*cmap, rec + 4);
        // Records are consecutive, so once one is cut off no later one can be read either.
        if (!platform || !encoding || !offset) return std::nullopt;
        auto format = read_u16(*cmap, *offset);
        // The format must have been read before subspan is called: that proves the offset lies
        // inside the table, which subspan requires.
        if (!format || !unicode_record(*platform, *encoding, *format)) continue;
        auto glyph = look_up(cmap->subspan(*offset), *format, code_point);
        // The readers yield at most 0xFFFF, so the cast loses nothing.
        if (glyph && *glyph != 0) return static_cast<std::uint16_t>(*glyph);
    }
    return std::nullopt;
}

}  // namespace zelk::glyph
