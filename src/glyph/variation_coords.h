#pragma once
// Axis settings as normalised coordinates, mapped through avar the way OpenType defines.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "index/sfnt.h"

namespace zelk::glyph {

using VariationSetting = std::pair<std::string, float>;

// One F2Dot14 coordinate per fvar axis, defaults 0; empty for a face without axes. Settings apply
// in order: a later one for the same axis wins, an unknown tag changes nothing.
std::vector<std::int16_t> normalized_coords(const index::FaceTables& face,
                                            const std::vector<VariationSetting>& settings);

}  // namespace zelk::glyph
