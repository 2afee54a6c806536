#pragma once
// The colour palettes of a face's CPAL table.
#include <array>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "index/sfnt.h"

namespace zelk::index {

// Past this many colours in one face the table is refused, however few bytes it holds.
inline constexpr std::uint64_t kMaxPaletteColours = std::uint64_t{1} << 20;

struct Palette {
    std::uint32_t type = 0;                          // the type flags' two low bits; 0 without types
    std::vector<std::array<std::uint8_t, 3>> colors;  // red, green, blue
};

// Palettes in table order. A missing or short table gives none, a palette whose colours lie
// outside the records gives an empty one; only too many colours fail.
Result<std::vector<Palette>> read_palettes(const FaceTables& face);

}  // namespace zelk::index
