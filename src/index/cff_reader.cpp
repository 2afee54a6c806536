/*
 * Reads the glyph count, the string id of each glyph and the string table from a CFF font.
 * read_cff_font walks the name, top dict and string indexes, each starting where the one before it
 * ends, then follows the offsets in the top dict to the glyph programs and the charset. A broken
 * index makes the whole read fail, while a charset that breaks off keeps the ids read so far.
 */
#include "index/cff_reader.h"

namespace zelk::index {

namespace {

constexpr int kOpCharset = 15;
constexpr int kOpCharStrings = 17;
constexpr std::uint16_t kIsoAdobeLastSid = 228;

// Offsets take 1 to 4 bytes, as the index itself states; read_index checks that size first.
std::optional<std::uint32_t> read_offset(Bytes d, std::size_t at, unsigned size) {
    if (!fits(d, at, size)) return std::nullopt;
    std::uint32_t v = 0;
    for (unsigned i = 0; i < size; ++i) v = (v << 8) | d[at + i];
    return v;
}

// The items are views into the caller's data, not copies, so that data must outlive them.
struct CffIndex {
    std::vector<Bytes> items;
    std::size_t end = 0;  // offset just past the index
};

std::optional<CffIndex> read_index(Bytes d, std::size_t at) {
    auto count = read_u16(d, at);
    if (!count) return std::nullopt;
    CffIndex index;
    // An empty index is only its two-byte count, with no offset size or offsets after it.
    if (*count == 0) {
        index.end = at + 2;
        return index;
    }
    if (!fits(d, at + 2, 1)) return std::nullopt;
    unsigned off_size = d[at + 2];
    if (off_size < 1 || off_size > 4) return std::nullopt;
    std::size_t offsets = at + 3;
    // Offsets count from 1, so the base lies one byte before the data. With two items and one-byte
    // offsets at 3 to 5, the base is 5 and offset 1 means byte 6.
    std::size_t data = offsets + (std::size_t{*count} + 1) * off_size - 1;
    index.items.reserve(*count);
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i <= *count; ++i) {
        auto off = read_offset(d, offsets + i * off_size, off_size);
        // Offsets that never decrease keep the item length below from wrapping, and the fits test
        // keeps each item inside the data.
        if (!off || *off < 1 || (i > 0 && *off < previous) || !fits(d, data, *off)) return std::nullopt;
        if (i > 0) index.items.push_back(d.subspan(data + previous, *off - previous));
        previous = *off;
    }
    index.end = data + previous;
    return index;
}

// The integer operands of the two top-dict operators we use; reals are skipped.
struct TopDict {
    std::optional<std::int64_t> charset;
    std::optional<std::int64_t> char_strings;
};

// Operands come before their operator, so they are collected until one arrives, which takes the
// last and clears the list. A truncated operand ends the reading with what was found so far.
TopDict read_top_dict(Bytes d) {
    TopDict dict;
    std::vector<std::int64_t> operands;
    for (std::size_t i = 0; i < d.size();) {
        int b0 = d[i];
        if (b0 <= 21) {
            int op = b0;
            if (b0 == 12) {
                if (i + 1 >= d.size()) break;
                // Two-byte operators move to 1200 and above so that none is mistaken for the
                // one-byte 15 or 17.
                op = 1200 + d[i + 1];
                ++i;
            }
            ++i;
            if (!operands.empty() && op == kOpCharset) dict.charset = operands.back();
            if (!operands.empty() && op == kOpCharStrings) dict.char_strings = operands.back();
            operands.clear();
        } else if (b0 == 28) {
            auto v = read_i16(d, i + 1);
            if (!v) break;
            operands.push_back(*v);
            i += 3;
        } else if (b0 == 29) {
            auto v = read_u32(d, i + 1);
            if (!v) break;
            operands.push_back(static_cast<std::int32_t>(*v));
            i += 5;
        } else if (b0 == 30) {
            // A real number is packed in half bytes and ends with the half byte F, in either
            // position.
            ++i;
            while (i < d.size() && (d[i] & 0x0F) != 0x0F && (d[i] & 0xF0) != 0xF0) ++i;
            ++i;
            // The zero holds the real number's place among the operands.
            operands.push_back(0);
        } else if (b0 >= 32 && b0 <= 246) {
            // One byte covers -107 to 107: 139 is 0 and 246 is 107.
            operands.push_back(b0 - 139);
            ++i;
        } else if (b0 >= 247 && b0 <= 254) {
            if (i + 1 >= d.size()) break;
            int b1 = d[i + 1];
            // Two bytes continue from there: 247, 0 is 108 and 250, 255 is 1131; 251, 0 is -108
            // and 254, 255 is -1131.
            operands.push_back(b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108);
            i += 2;
        } else {
            ++i;  // reserved byte
        }
    }
    return dict;
}

// String ids per glyph; stops where the charset data ends.
std::vector<std::uint16_t> read_charset(Bytes d, std::int64_t offset, std::uint32_t glyph_count) {
    std::vector<std::uint16_t> sids;
    if (glyph_count == 0) return sids;
    // Glyph 0 is .notdef, which the charset data leaves out.
    sids.push_back(0);
    // Offset 0 selects the predefined ISOAdobe charset, where the id equals the glyph number up to
    // 228. Glyphs beyond that get no id.
    if (offset == 0) {
        for (std::uint16_t sid = 1; sid <= kIsoAdobeLastSid && sids.size() < glyph_count; ++sid) {
            sids.push_back(sid);
        }
        return sids;
    }
    // The expert charsets (1 and 2) name nothing here: their glyphs fall back to synthetic names.
    if (offset < 3 || static_cast<std::uint64_t>(offset) >= d.size()) return sids;
    auto at = static_cast<std::size_t>(offset);
    int format = d[at++];
    while (sids.size() < glyph_count) {
        if (format == 0) {
            auto sid = read_u16(d, at);
            if (!sid) break;
            sids.push_back(*sid);
            at += 2;
        } else if (format == 1 || format == 2) {
            auto first = read_u16(d, at);
            // The formats differ only in the width of the count: one byte in format 1, two in
            // format 2.
            auto left = format == 1 ? (fits(d, at + 2, 1) ? std::optional<std::uint16_t>(d[at + 2]) : std::nullopt)
                                    : read_u16(d, at + 2);
            if (!first || !left) break;
            at += format == 1 ? 3 : 4;
            // The count leaves out the first glyph, so first 10 with 2 left gives 10, 11 and 12. A
            // range may run past the last glyph and is cut there.
            for (std::uint32_t k = 0; k <= *left && sids.size() < glyph_count; ++k) {
                sids.push_back(static_cast<std::uint16_t>(*first + k));
            }
        } else {
            break;
        }
    }
    return sids;
}

}  // namespace

std::optional<CffFont> read_cff_font(Bytes cff) {
    if (!fits(cff, 0, 4)) return std::nullopt;
    // Byte 2 of the header is the header's own size, which is where the name index starts.
    auto names = read_index(cff, cff[2]);
    if (!names) return std::nullopt;
    auto top = read_index(cff, names->end);
    if (!top || top->items.empty()) return std::nullopt;
    auto strings = read_index(cff, top->end);
    if (!strings) return std::nullopt;
    auto dict = read_top_dict(top->items[0]);
    // Glyph programs cannot start at offset 0, where the header lies, and a negative offset would
    // turn huge in the cast below.
    if (!dict.char_strings || *dict.char_strings <= 0) return std::nullopt;
    // This index has one item per glyph, so its leading count is enough and the items are not
    // read.
    auto char_strings = read_u16(cff, static_cast<std::size_t>(*dict.char_strings));
    if (!char_strings || static_cast<std::uint64_t>(*dict.char_strings) >= cff.size()) return std::nullopt;
    CffFont font;
    font.glyph_count = *char_strings;
    // Without a charset operator the default is 0, the ISOAdobe charset.
    font.charset = read_charset(cff, dict.charset.value_or(0), font.glyph_count);
    font.strings = std::move(strings->items);
    return font;
}

}  // namespace zelk::index
