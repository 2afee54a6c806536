#pragma once
// One glyph of a catalog font traced as if written with a nib: the outline reduced to straight
// contours, every point pushed sideways by what the nib writes along its outgoing edge.
#include <cstdint>
#include <optional>
#include <span>

#include "glyph/calligraphy_nib.h"
#include "glyph/calligraphy_svg.h"

namespace zelk::glyph {

// Nothing when the bytes hold no such face, the code point maps to no glyph or the glyph draws
// no contour of at least 2 points.
std::optional<CalligraphySvg> trace_face_glyph(std::span<const std::uint8_t> file, std::uint64_t face_index,
                                               std::uint32_t code_point, const NibSpec& nib);

}  // namespace zelk::glyph
