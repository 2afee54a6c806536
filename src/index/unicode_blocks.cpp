#include "index/unicode_blocks.h"

#include <algorithm>
#include <iterator>

namespace zelk::index {

const std::array<UnicodeBlock, kBlockCount> CURATED_BLOCKS = {{
    {"Basic Latin", 0x0000, 0x007F, 0},
    {"Latin-1 Supplement", 0x0080, 0x00FF, 1},
    {"Latin Extended-A", 0x0100, 0x017F, 2},
    {"Latin Extended-B", 0x0180, 0x024F, 3},
    {"IPA Extensions", 0x0250, 0x02AF, 4},
    {"Latin Extended Additional", 0x1E00, 0x1EFF, 5},
    {"Spacing Modifier Letters", 0x02B0, 0x02FF, 6},
    {"Combining Diacritical Marks", 0x0300, 0x036F, 7},
    {"Greek and Coptic", 0x0370, 0x03FF, 8},
    {"Cyrillic", 0x0400, 0x04FF, 9},
    {"Cyrillic Supplement", 0x0500, 0x052F, 10},
    {"Armenian", 0x0530, 0x058F, 11},
    {"Hebrew", 0x0590, 0x05FF, 12},
    {"Arabic", 0x0600, 0x06FF, 13},
    {"Arabic Supplement", 0x0750, 0x077F, 14},
    {"Devanagari", 0x0900, 0x097F, 15},
    {"Bengali", 0x0980, 0x09FF, 16},
    {"Gurmukhi", 0x0A00, 0x0A7F, 17},
    {"Gujarati", 0x0A80, 0x0AFF, 18},
    {"Tamil", 0x0B80, 0x0BFF, 19},
    {"Thai", 0x0E00, 0x0E7F, 20},
    {"Tibetan", 0x0F00, 0x0FFF, 21},
    {"Georgian", 0x10A0, 0x10FF, 22},
    {"Hangul Jamo", 0x1100, 0x11FF, 23},
    {"CJK Radicals Supplement", 0x2E80, 0x2EFF, 24},
    {"CJK Symbols and Punctuation", 0x3000, 0x303F, 25},
    {"Hiragana", 0x3040, 0x309F, 26},
    {"Katakana", 0x30A0, 0x30FF, 27},
    {"Bopomofo", 0x3100, 0x312F, 28},
    {"Hangul Compatibility Jamo", 0x3130, 0x318F, 29},
    {"CJK Unified Ideographs", 0x4E00, 0x9FFF, 30},
    {"Hangul Syllables", 0xAC00, 0xD7AF, 31},
    {"Arabic Presentation Forms-A", 0xFB50, 0xFDFF, 32},
    {"Arabic Presentation Forms-B", 0xFE70, 0xFEFF, 33},
    {"CJK Compatibility Ideographs", 0xF900, 0xFAFF, 34},
    {"Halfwidth and Fullwidth Forms", 0xFF00, 0xFFEF, 35},
    {"General Punctuation", 0x2000, 0x206F, 36},
    {"Superscripts and Subscripts", 0x2070, 0x209F, 37},
    {"Currency Symbols", 0x20A0, 0x20CF, 38},
    {"Letterlike Symbols", 0x2100, 0x214F, 39},
    {"Number Forms", 0x2150, 0x218F, 40},
    {"Mathematical Operators", 0x2200, 0x22FF, 41},
    {"Box Drawing", 0x2500, 0x257F, 42},
    {"Block Elements", 0x2580, 0x259F, 43},
    {"Geometric Shapes", 0x25A0, 0x25FF, 44},
    {"Miscellaneous Symbols", 0x2600, 0x26FF, 45},
    {"Dingbats", 0x2700, 0x27BF, 46},
    {"Supplemental Arrows-A", 0x27F0, 0x27FF, 47},
    {"Supplemental Arrows-B", 0x2900, 0x297F, 48},
    {"Miscellaneous Mathematical Symbols-A", 0x27C0, 0x27EF, 49},
    {"Miscellaneous Mathematical Symbols-B", 0x2980, 0x29FF, 50},
    {"Supplemental Mathematical Operators", 0x2A00, 0x2AFF, 51},
    {"Miscellaneous Symbols and Arrows", 0x2B00, 0x2BFF, 52},
    {"Glagolitic", 0x2C00, 0x2C5F, 53},
    {"CJK Strokes", 0x31C0, 0x31EF, 54},
    {"Alphabetic Presentation Forms", 0xFB00, 0xFB4F, 55},
    {"Variation Selectors", 0xFE00, 0xFE0F, 56},
    {"Combining Half Marks", 0xFE20, 0xFE2F, 57},
    {"Specials", 0xFFF0, 0xFFFF, 58},
    {"Linear B Ideograms", 0x10080, 0x100FF, 59},
    {"Ancient Greek Numbers", 0x10140, 0x1018F, 60},
    {"Mathematical Alphanumeric Symbols", 0x1D400, 0x1D7FF, 61},
    {"Mahjong Tiles", 0x1F000, 0x1F02F, 62},
    {"Domino Tiles", 0x1F030, 0x1F09F, 63},
    {"Emoticons", 0x1F600, 0x1F64F, 64},
    {"Miscellaneous Symbols and Pictographs", 0x1F300, 0x1F5FF, 65},
    {"Transport and Map Symbols", 0x1F680, 0x1F6FF, 66},
    {"Supplemental Symbols and Pictographs", 0x1F900, 0x1F9FF, 67},
    {"Supplemental Arrows-C", 0x1F800, 0x1F8FF, 68},
    {"Chess Symbols", 0x1FA00, 0x1FA6F, 69},
    {"Symbols and Pictographs Extended-A", 0x1FA70, 0x1FAFF, 70},
}};

namespace {

// Rows in code-point order, for a binary search; rows never overlap, so the row found is the
// first row of the table that holds the code point.
const std::array<const UnicodeBlock*, kBlockCount>& rows_by_first() {
    static const auto rows = [] {
        std::array<const UnicodeBlock*, kBlockCount> out{};
        for (std::size_t i = 0; i < kBlockCount; ++i) out[i] = &CURATED_BLOCKS[i];
        std::sort(out.begin(), out.end(), [](auto a, auto b) { return a->first < b->first; });
        return out;
    }();
    return rows;
}

}  // namespace

bool bit_set(std::span<const std::uint8_t> bitset, std::size_t bit) {
    std::size_t byte = bit / 8;
    return byte < bitset.size() && (bitset[byte] & (1u << (bit % 8))) != 0;
}

bool block_covered(std::span<const std::uint8_t> bitset, std::string_view name) {
    if (name.empty()) return false;
    for (const auto& row : CURATED_BLOCKS) {
        if (row.name == name) return row.bit < kBitsetBytes * 8 && bit_set(bitset, row.bit);
    }
    return false;
}

std::vector<std::uint8_t> blocks_bitset(std::span<const std::uint32_t> code_points) {
    std::vector<std::uint8_t> bits(kBitsetBytes, 0);
    const auto& rows = rows_by_first();
    // Code points come in runs; the search is redone only when one leaves the span of firsts
    // that gave the last answer.
    auto it = rows.end();
    std::uint32_t span_lo = 1, span_hi = 0;  // empty
    for (std::uint32_t cp : code_points) {
        if (cp < span_lo || cp > span_hi) {
            it = std::upper_bound(rows.begin(), rows.end(), cp,
                                  [](std::uint32_t c, const UnicodeBlock* row) { return c < row->first; });
            span_lo = it == rows.begin() ? 0 : (*std::prev(it))->first;
            span_hi = it == rows.end() ? UINT32_MAX : (*it)->first - 1;
        }
        if (it == rows.begin()) continue;
        const UnicodeBlock& row = **std::prev(it);
        if (cp <= row.last && row.bit < kBitsetBytes * 8) {
            bits[row.bit / 8] |= static_cast<std::uint8_t>(1u << (row.bit % 8));
        }
    }
    return bits;
}

}  // namespace zelk::index
