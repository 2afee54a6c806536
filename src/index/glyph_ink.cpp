/*
 * Turns a glyph's outline into exact bounds plus flattened polygons, then measures how much ink a
 * horizontal line crosses. glyph_ink loads the outline and drives a pen over it to collect the
 * contours; ink_width_at needs only that result and can be called for many heights.
 */
#include "index/glyph_ink.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <algorithm>
#include <utility>

#include "index/outline_walk.h"

namespace zelk::index {

namespace {

// Curves become a few chords each: enough for widths read a few percent of a letter apart.
struct PolygonPen {
    std::vector<std::vector<PenPoint>> contours;

    // A contour must be opened here first, since the other pen calls read or extend the last one.
    void move_to(PenPoint p) { contours.push_back({p}); }
    void line_to(PenPoint p) { contours.back().push_back(p); }
    void quad_to(PenPoint c, PenPoint p) {
        PenPoint p0 = contours.back().back();
        // The start point is already stored, so steps begin at 1; at i = 8, t is 1 and the chord
        // ends exactly on p.
        for (int i = 1; i <= 8; ++i) {
            float t = static_cast<float>(i) / 8.0f, u = 1.0f - t;
            line_to({u * u * p0.x + 2 * u * t * c.x + t * t * p.x, u * u * p0.y + 2 * u * t * c.y + t * t * p.y});
        }
    }
    void cubic_to(PenPoint c1, PenPoint c2, PenPoint p) {
        PenPoint p0 = contours.back().back();
        for (int i = 1; i <= 12; ++i) {
            float t = static_cast<float>(i) / 12.0f, u = 1.0f - t;
            float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            line_to({a * p0.x + b * c1.x + c * c2.x + d * p.x, a * p0.y + b * c1.y + c * c2.y + d * p.y});
        }
    }
    void close() {}
};

}  // namespace

std::optional<GlyphInk> glyph_ink(const OutlineSource& outlines, std::uint32_t glyph_id) {
    const FT_Outline* outline = outlines.load(glyph_id);
    if (!outline || outline->n_points == 0) return std::nullopt;
    FT_BBox box;
    // FT_Outline_Get_BBox only reads the outline; its parameter is not const for old reasons.
    if (FT_Outline_Get_BBox(const_cast<FT_Outline*>(outline), &box) != 0) return std::nullopt;
    PolygonPen pen;
    if (!walk_outline(*outline, 1.0f, pen)) return std::nullopt;
    GlyphInk ink;
    ink.x_min = static_cast<float>(box.xMin);
    ink.y_min = static_cast<float>(box.yMin);
    ink.x_max = static_cast<float>(box.xMax);
    ink.y_max = static_cast<float>(box.yMax);
    // A glyph with no height or no width, such as a single straight stroke, counts as having no
    // ink.
    if (!(ink.y_max > ink.y_min) || !(ink.x_max > ink.x_min)) return std::nullopt;
    ink.contours = std::move(pen.contours);
    return ink;
}

float ink_width_at(const GlyphInk& ink, float y) {
    std::vector<std::pair<float, int>> crossings;  // x and the winding step of the edge there
    for (const auto& contour : ink.contours) {
        for (std::size_t i = 0; i < contour.size(); ++i) {
            // The modulo joins the last point back to the first, which closes the polygon since
            // close() adds nothing.
            PenPoint a = contour[i], b = contour[(i + 1) % contour.size()];
            if (a.y == b.y) continue;
            bool up = a.y < b.y;
            float lo = up ? a.y : b.y, hi = up ? b.y : a.y;
            // The range includes the lower end but not the upper, so a contour passing through a
            // vertex is counted once there. A line at the very top of a shape therefore finds no
            // width.
            if (y < lo || y >= hi) continue;
            float x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            crossings.emplace_back(x, up ? 1 : -1);
        }
    }
    std::sort(crossings.begin(), crossings.end());
    float width = 0;
    int winding = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        winding += crossings[i].second;
        // For a ring with crossings at 0, 10, 40 and 50 and steps +1, -1, +1, -1, the winding runs
        // 1, 0, 1. Only 0 to 10 and 40 to 50 count, giving 20.
        if (winding != 0) width += crossings[i + 1].first - crossings[i].first;
    }
    return width;
}

}  // namespace zelk::index
