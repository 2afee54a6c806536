#pragma once
// The SVG answer of both calligraphy commands and the one way they write numbers into it.
#include <limits>
#include <string>
#include <string_view>

namespace zelk::glyph {

struct CalligraphySvg {
    std::string svg;
    float width = 0;   // view-box size
    float height = 0;
};

// Fixed notation with one decimal, rounded from the value's exact binary form, ties to even; a
// negative value that rounds to zero keeps its sign ("-0.0").
std::string svg_number(float value);

// The extent of what was drawn, y up.
struct DrawnBox {
    float min_x = std::numeric_limits<float>::max(), min_y = std::numeric_limits<float>::max();
    float max_x = -std::numeric_limits<float>::max(), max_y = -std::numeric_limits<float>::max();
    void add(float x, float y);
};

// One-line document: the y-up content flipped upright inside a view box that leaves `margin`
// on every side of the box.
CalligraphySvg svg_document(const DrawnBox& box, float margin, std::string_view content);

}  // namespace zelk::glyph
