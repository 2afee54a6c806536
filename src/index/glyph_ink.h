#pragma once
// A glyph's ink in font units, for questions about its shape: where it stops, how wide it is
// at a given height.
#include <cstdint>
#include <optional>
#include <vector>

#include "index/glyph_outline.h"
#include "index/metrics_pen.h"

namespace zelk::index {

struct GlyphInk {
    // Exact bounds of the outline, curve extremes included.
    float x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    std::vector<std::vector<PenPoint>> contours;  // closed polygons, curves flattened
};

// nullopt when the glyph cannot be loaded, is not an outline or has no ink.
std::optional<GlyphInk> glyph_ink(const OutlineSource& outlines, std::uint32_t glyph_id);

// Total length of ink the horizontal line at height y crosses, by the nonzero winding rule.
float ink_width_at(const GlyphInk& ink, float y);

}  // namespace zelk::index
