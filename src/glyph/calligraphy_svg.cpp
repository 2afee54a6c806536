/*
 * Formats numbers, gathers the drawn extent and wraps finished path markup in a document sized
 * from that extent.
 */
#include "glyph/calligraphy_svg.h"

#include <algorithm>
#include <cstdio>

namespace zelk::glyph {

std::string svg_number(float value) {
    // The float widens to double exactly, and printf rounds that exact value half to even.
    char buf[64];
    // The largest float needs 39 digits before the point, so 64 bytes hold any value.
    int n = std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(value));
    return std::string(buf, static_cast<std::size_t>(std::max(n, 0)));
}

void DrawnBox::add(float x, float y) {
    min_x = std::min(min_x, x), min_y = std::min(min_y, y);
    max_x = std::max(max_x, x), max_y = std::max(max_y, y);
}

CalligraphySvg svg_document(const DrawnBox& box, float margin, std::string_view content) {
    const float w = std::max(box.max_x - box.min_x, 1.0f) + 2 * margin;
    const float h = std::max(box.max_y - box.min_y, 1.0f) + 2 * margin;
    // After the flip a point lands at ty - y. With y from 0 to 700 and margin 80, ty is 780: the
    // top falls at 80, the baseline at 780, and the height is 860.
    const float tx = margin - box.min_x, ty = box.max_y + margin;
    std::string svg;
    svg.reserve(content.size() + 200);
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
    svg += svg_number(w) + " " + svg_number(h);
    svg += "\" width=\"100%\" height=\"100%\"><g transform=\"translate(";
    svg += svg_number(tx) + "," + svg_number(ty);
    svg += ") scale(1,-1)\">";
    svg += content;
    svg += "</g></svg>";
    return {std::move(svg), w, h};
}

}  // namespace zelk::glyph
