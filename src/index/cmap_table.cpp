/*
 * Chooses one character map from a face's cmap table and answers glyph lookups and full walks over
 * it. Selection keeps only a subtable that one of the two format readers can open. The resulting
 * map carries bytes, a format number and a symbol flag but no parsed state, so walks and lookups
 * open a reader again on each call. Opening checks the array bounds once; after that the accessors
 * dereference their reads untested, so an index must stay below the segment or group count.
 */
#include "index/cmap_table.h"

#include <algorithm>
#include <functional>

namespace zelk::index {

namespace {

constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

// How a face's character map is chosen: which encodings count as Unicode and which of two
// equally good subtables wins.
struct CharMapRule {
    bool iso_platform_counts;
    bool last_of_equals_wins;
};

// 0 symbol, 1 full repertoire, 2 other Unicode; -1 not a Unicode map.
int preference(std::uint16_t platform, std::uint16_t encoding, const CharMapRule& rule) {
    // Lower ranks win. The two full-repertoire pairs must be tested before the general platform 0
    // case, or (0, 4) would end up with rank 2.
    if (platform == 3 && encoding == 0) return 0;
    if ((platform == 0 && encoding == 4) || (platform == 3 && encoding == 10)) return 1;
    if (platform == 0 || (platform == 3 && encoding == 1) || (platform == 2 && rule.iso_platform_counts)) return 2;
    return -1;
}

// Format 4 arrays, checked to fit once so lookups can read them directly.
struct Format4 {
    Bytes d;
    std::size_t segs = 0;
    std::size_t ends = 14, starts = 0, deltas = 0, range_offsets = 0;

    // The four arrays follow one another, with two padding bytes after the end codes. Three
    // segments give ends at 14, starts at 14 + 6 + 2 = 22, deltas at 28 and range offsets at 34,
    // so 40 bytes are needed. Checking the last array is enough because the others lie before it.
    static std::optional<Format4> open(Bytes d) {
        auto seg_x2 = read_u16(d, 6);
        if (!seg_x2) return std::nullopt;
        Format4 f{d, *seg_x2 / 2u};
        f.starts = f.ends + f.segs * 2 + 2;
        f.deltas = f.starts + f.segs * 2;
        f.range_offsets = f.deltas + f.segs * 2;
        if (!fits(d, f.range_offsets, f.segs * 2)) return std::nullopt;
        return f;
    }
    std::uint16_t end(std::size_t i) const { return *read_u16(d, ends + 2 * i); }
    std::uint16_t start(std::size_t i) const { return *read_u16(d, starts + 2 * i); }
    // The code point must not lie below the segment's start, or the unsigned distance c - start(i)
    // wraps.
    std::uint32_t glyph(std::size_t i, std::uint32_t c) const {
        auto delta = *read_u16(d, deltas + 2 * i);
        auto range_offset = *read_u16(d, range_offsets + 2 * i);
        // The delta is read unsigned and the sum taken modulo 65536, which makes negative deltas
        // work: 0x41 with delta 0xFFE3 (-29) gives glyph 36.
        if (range_offset == 0) return (c + delta) & 0xFFFF;
        // The range offset counts bytes from its own entry. With range offsets at 34, i = 1, an
        // offset of 4 and a code point 2 past the start, the glyph is read at 34 + 2 + 4 + 4 = 44.
        std::size_t at = range_offsets + 2 * i + range_offset + 2 * (c - start(i));
        auto g = read_u16(d, at);
        // A stored 0 means unmapped and must be caught before the delta is added, which would turn
        // it into a real glyph number. A position past the end of the bytes counts as unmapped
        // too.
        if (!g || *g == 0) return 0;
        return (*g + delta) & 0xFFFF;
    }
};

struct Format12 {
    Bytes d;
    std::size_t groups = 0;

    static std::optional<Format12> open(Bytes d) {
        auto count = read_u32(d, 12);
        // Groups of 12 bytes (start, end, first glyph) follow a 16-byte header. The count is
        // widened before the multiplication, so with a 64-bit size_t a huge count cannot wrap to a
        // small length.
        if (!count || !fits(d, 16, std::size_t{*count} * 12)) return std::nullopt;
        return Format12{d, *count};
    }
    std::uint32_t start(std::size_t i) const { return *read_u32(d, 16 + 12 * i); }
    std::uint32_t end(std::size_t i) const { return *read_u32(d, 16 + 12 * i + 4); }
    std::uint32_t glyph(std::size_t i, std::uint32_t c) const {
        return *read_u32(d, 16 + 12 * i + 8) + (c - start(i));
    }
};

// Every format other than 4 is tried as format 12, so the caller has to filter the format first.
bool readable(const CharMap& m) {
    return m.format == 4 ? Format4::open(m.subtable).has_value() : Format12::open(m.subtable).has_value();
}

std::optional<CharMap> select_char_map(const FaceTables& face, const CharMapRule& rule) {
    auto cmap = face.table(make_tag("cmap"));
    if (!cmap) return std::nullopt;
    auto count = read_u16(*cmap, 2);
    if (!count) return std::nullopt;
    std::optional<CharMap> best;
    // Worse than any rank preference() gives, so the first usable subtable is taken whatever its
    // rank.
    int best_rank = 3;
    for (std::size_t i = 0; i < *count; ++i) {
        std::size_t rec = 4 + i * 8;
        auto platform = read_u16(*cmap, rec), encoding = read_u16(*cmap, rec + 2);
        auto offset = read_u32(*cmap, rec + 4);
        // A record list cut short ends the search but keeps the best map found so far.
        if (!platform || !encoding || !offset) break;
        int rank = preference(*platform, *encoding, rule);
        bool better = rank >= 0 && (rank < best_rank || (rank == best_rank && rule.last_of_equals_wins));
        if (!better || *offset >= cmap->size()) continue;
        auto format = read_u16(*cmap, *offset);
        if (!format || (*format != 4 && *format != 12)) continue;
        CharMap m{cmap->subspan(*offset), *format, rank == 0};
        // The best rank changes only after the subtable has opened, so a preferred but unreadable
        // subtable cannot shut out a lesser one that works.
        if (!readable(m)) continue;
        best = m;
        best_rank = rank;
    }
    return best;
}

}  // namespace

std::optional<CharMap> best_char_map(const FaceTables& face) { return select_char_map(face, {false, false}); }

std::optional<CharMap> glyph_table_char_map(const FaceTables& face) { return select_char_map(face, {true, true}); }

namespace {

// Inlined into each caller: a scan walks every code point of every face.
template <typename Use>
void walk_mappings(const CharMap& map, Use&& use) {
    // Each code point is taken from the first range that can reach it, so overlapping
    // ranges of a damaged table cannot multiply the work.
    std::uint32_t next = 0;
    if (map.format == 4) {
        auto f = Format4::open(map.subtable);
        if (!f) return;
        for (std::size_t i = 0; i < f->segs; ++i) {
            // Starting at next skips what earlier segments covered: after 10-20, a segment 15-30
            // is walked from 21.
            std::uint32_t s = std::max<std::uint32_t>(f->start(i), next), e = f->end(i);
            // Without a glyph array the segment maps arithmetically: no per-code-point reads.
            const bool direct = *read_u16(f->d, f->range_offsets + 2 * i) == 0;
            const std::uint32_t delta = *read_u16(f->d, f->deltas + 2 * i);
            // U+FFFF is left out because the closing segment of a format 4 table ends there. The
            // counter has 32 bits, so it can step past an end of 0xFFFF without wrapping.
            for (std::uint32_t c = s; c <= e && c != 0xFFFF; ++c) {
                std::uint32_t g = direct ? (c + delta) & 0xFFFF : f->glyph(i, c);
                if (g != 0) use(c, g);
            }
            // A segment that ends early must not move next backwards, or code points would be
            // reported twice.
            next = std::max(next, e + 1);
        }
    } else if (map.format == 12) {
        auto f = Format12::open(map.subtable);
        if (!f) return;
        for (std::size_t i = 0; i < f->groups && next <= kMaxCodePoint; ++i) {
            const std::uint32_t first = f->start(i), first_glyph = f->glyph(i, first);
            // The clamp bounds the loop for a group that claims an enormous end, and keeps e + 1
            // below from overflowing.
            std::uint32_t s = std::max(first, next), e = std::min(f->end(i), kMaxCodePoint);
            for (std::uint32_t c = s; c <= e; ++c) {
                std::uint32_t g = first_glyph + (c - first);
                if (g != 0) use(c, g);
            }
            if (e >= next) next = e + 1;
        }
    }
}

}  // namespace

void for_each_mapping(const CharMap& map, const std::function<void(std::uint32_t, std::uint32_t)>& use) {
    walk_mappings(map, use);
}

std::vector<std::uint32_t> mapped_code_points(const CharMap& map) {
    std::vector<std::uint32_t> out;
    out.reserve(4096);
    walk_mappings(map, [&out](std::uint32_t c, std::uint32_t) { out.push_back(c); });
    return out;
}

// In format 4 the first segment whose end reaches the code point decides alone. With segments
// 0x20-0x7E and 0xA0-0xFF, 0x90 stops at the second, lies below its start and gives 0. Format 12
// instead looks for the first group that contains the code point.
std::uint32_t glyph_for(const CharMap& map, std::uint32_t c) {
    if (map.format == 4) {
        auto f = Format4::open(map.subtable);
        if (!f || c > 0xFFFF) return 0;
        for (std::size_t i = 0; i < f->segs; ++i) {
            if (f->end(i) < c) continue;
            return f->start(i) <= c ? f->glyph(i, c) : 0;
        }
    } else if (map.format == 12) {
        auto f = Format12::open(map.subtable);
        if (!f) return 0;
        for (std::size_t i = 0; i < f->groups; ++i) {
            if (f->start(i) <= c && c <= f->end(i)) return f->glyph(i, c);
        }
    }
    return 0;
}

std::uint32_t symbol_aware_glyph(const CharMap& map, std::uint32_t code_point) {
    auto g = glyph_for(map, code_point);
    // The direct lookup goes first, so a symbol map that does map 0x41 keeps that glyph, and
    // 0xF041 is tried only when it gives 0.
    if (g == 0 && map.symbol && code_point < 0x100) g = glyph_for(map, 0xF000 + code_point);
    return g;
}

}  // namespace zelk::index
