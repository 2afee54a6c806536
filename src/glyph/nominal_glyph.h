#pragma once
// The cmap lookup of a code point's nominal glyph, walking the Unicode subtables in table order.
#include <cstdint>
#include <optional>

#include "index/sfnt.h"

namespace zelk::glyph {

// The glyph of the first Unicode subtable (platform 0; platform 3 encoding 1; platform 3
// encoding 10 in format 12 or 13) that maps the code point. Formats 0, 2, 4, 6, 10, 12 and 13 are
// read; a mapping to glyph 0 is no mapping.
std::optional<std::uint16_t> nominal_glyph(const index::FaceTables& face, std::uint32_t code_point);

}  // namespace zelk::glyph
