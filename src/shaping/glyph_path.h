#pragma once
// A glyph's outline as SVG path data, in font design units with y pointing up.
#include <cstdint>
#include <string>

#include "shaping/shape_run.h"

namespace zelk::shaping {

// Empty for a glyph without an outline (a space, a bitmap-only glyph, a gid past the end).
std::string glyph_svg_path(const ShapingFace& face, std::uint32_t gid);

}  // namespace zelk::shaping
