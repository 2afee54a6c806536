#pragma once
// The fixed glyph-name lists of the font formats: the 258 Macintosh names that post tables index
// and the 391 standard strings of CFF.
#include <array>
#include <string_view>

namespace zelk::index {

extern const std::array<std::string_view, 258> MAC_GLYPH_NAMES;
extern const std::array<std::string_view, 391> CFF_STANDARD_STRINGS;

}  // namespace zelk::index
