#pragma once
// A pen that turns an outline's drawing commands into straight-line contours, in font units.
#include <optional>
#include <vector>

#include "index/metrics_pen.h"

namespace zelk::glyph {

using Point = index::PenPoint;
using Contour = std::vector<Point>;

// Appends the end points of straight pieces approximating the cubic p0 c1 c2 p3 (not p0 itself):
// midpoint subdivision until both control points lie within 2 units of the chord.
void flatten_cubic(Point p0, Point c1, Point c2, Point p3, Contour& contour);

struct FlattenPen {
    std::vector<Contour> contours;  // finished contours of at least 2 points, in finishing order
    Contour current_contour;
    std::optional<Point> start;
    std::optional<Point> current;

    void move_to(Point p);
    void line_to(Point p);
    void quad_to(Point c, Point p);
    void cubic_to(Point c1, Point c2, Point p);
    // No point is added to return to the start: the closing edge is implied.
    void close();
    // Keeps the current contour when it holds at least 2 points; either way it is empty after.
    void finish_contour();
};

}  // namespace zelk::glyph
