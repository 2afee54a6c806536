/*
 * Collects drawing commands into contours of straight edges. Lines add their end point, while
 * quadratics are raised to cubics and all cubics go through one recursive subdivision. A contour
 * is stored on close or when the next move starts, so a caller whose outline ends open must call
 * finish_contour itself.
 */
#include "glyph/flatten_pen.h"

#include <algorithm>
#include <cmath>

namespace zelk::glyph {
namespace {

// Beyond this many halvings the pieces are far below a font unit; the cap only guards against
// coordinates that never meet the flatness test (such as infinities).
constexpr int kMaxDepth = 24;

Point mid(Point a, Point b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// Measures to the infinite line through a and b, not the segment; chord2 is its squared length and
// must not be zero.
float distance_to_line(Point p, Point a, Point b, float chord2) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / chord2;
    const float fx = a.x + t * dx - p.x, fy = a.y + t * dy - p.y;
    return std::sqrt(fx * fx + fy * fy);
}

void flatten(Point p0, Point c1, Point c2, Point p3, Contour& contour, int depth) {
    for (;; ++depth) {
        const float dx = p3.x - p0.x, dy = p3.y - p0.y;
        const float chord2 = dx * dx + dy * dy;
        // A near-zero chord would make the distance division meaningless, so the piece ends here.
        if (chord2 < 1e-9f || depth >= kMaxDepth) break;
        const float d = std::max(distance_to_line(c1, p0, p3, chord2), distance_to_line(c2, p0, p3, chord2));
        if (d <= 2.0f) break;
        // For (0,0) (0,4) (8,4) (8,0) the controls lie 4 from the chord, so it splits at (4,3).
        // Both halves are then within 1.6, and the output is (4,3), (8,0).
        const Point a = mid(p0, c1), b = mid(c1, c2), c = mid(c2, p3);
        const Point ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
        // The first half is finished before the loop takes the second, which keeps the points in
        // curve order.
        flatten(p0, a, ab, m, contour, depth + 1);
        p0 = m, c1 = bc, c2 = c;
    }
    contour.push_back(p3);
}

}  // namespace

void flatten_cubic(Point p0, Point c1, Point c2, Point p3, Contour& contour) { flatten(p0, c1, c2, p3, contour, 0); }

void FlattenPen::move_to(Point p) {
    finish_contour();
    current_contour.push_back(p);
    start = current = p;
}

void FlattenPen::line_to(Point p) {
    current_contour.push_back(p);
    current = p;
}

void FlattenPen::quad_to(Point c, Point p) {
    if (current) {
        constexpr float k = 0.6666667f;
        const Point q = *current;
        // The same curve as a cubic: each control lies two thirds of the way from an end to c. On
        // one axis, 0, 3, 6 gives controls 2 and 4.
        flatten_cubic(q, {q.x + k * (c.x - q.x), q.y + k * (c.y - q.y)}, {p.x + k * (c.x - p.x), p.y + k * (c.y - p.y)}, p,
                      current_contour);
    }
    current = p;
}

void FlattenPen::cubic_to(Point c1, Point c2, Point p) {
    if (current) flatten_cubic(*current, c1, c2, p, current_contour);
    current = p;
}

void FlattenPen::close() {
    finish_contour();
    start.reset();
    current.reset();
}

void FlattenPen::finish_contour() {
    if (current_contour.size() >= 2) contours.push_back(std::move(current_contour));
    // A moved-from vector has no guaranteed content, so it is cleared explicitly.
    current_contour.clear();
}

}  // namespace zelk::glyph
