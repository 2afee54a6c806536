#pragma once
// The parts of a CFF table that name glyphs: glyph count, charset and string index.
#include <cstdint>
#include <optional>
#include <vector>

#include "index/byte_reader.h"

namespace zelk::index {

struct CffFont {
    std::uint32_t glyph_count = 0;       // entries of the CharStrings index
    std::vector<std::uint16_t> charset;  // string id per glyph, as far as the charset reaches
    std::vector<Bytes> strings;          // the font's own strings, string id 391 onwards
};

// nullopt when the header, the first three indexes or the CharStrings index can't be read.
std::optional<CffFont> read_cff_font(Bytes cff);

}  // namespace zelk::index
