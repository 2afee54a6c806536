#pragma once
// A character of the built-in skeleton set written with a nib, each straight segment one stroked
// line whose width follows the segment's direction relative to the nib.
#include <optional>
#include <string_view>

#include "base/error.h"
#include "glyph/calligraphy_nib.h"
#include "glyph/calligraphy_svg.h"

namespace zelk::glyph {

// The first character of `text` drawn; nothing when it has no skeleton. Empty text is an error.
Result<std::optional<CalligraphySvg>> render_calligraphy_skeleton(std::string_view text, const NibSpec& nib);

}  // namespace zelk::glyph
