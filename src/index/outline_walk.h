#pragma once
// Walks a FreeType outline into any pen with move_to, line_to, quad_to, cubic_to and close.
// Unlike FT_Outline_Decompose it closes with close() instead of a line back to the start, so a
// closing segment adds no point. Malformed contours stop the walk with false.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "index/metrics_pen.h"

namespace zelk::index {

template <typename Pen>
bool walk_outline(const FT_Outline& outline, float scale, Pen& pen) {
    constexpr char kOn = FT_CURVE_TAG_ON;
    constexpr char kConic = FT_CURVE_TAG_CONIC;
    constexpr char kCubic = FT_CURVE_TAG_CUBIC;
    auto pt = [&](int i) { return PenPoint{outline.points[i].x * scale, outline.points[i].y * scale}; };
    auto tag = [&](int i) { return static_cast<char>(FT_CURVE_TAG(outline.tags[i])); };
    auto mid = [](PenPoint a, PenPoint b) { return PenPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        int last = outline.contours[c];
        if (last < first || last >= outline.n_points) return false;
        PenPoint v_start = pt(first);
        int i = first;
        if (tag(first) == kCubic) return false;
        if (tag(first) == kConic) {
            if (tag(last) == kOn) {
                v_start = pt(last);
                --last;
            } else {
                v_start = mid(pt(first), pt(last));
            }
            --i;
        }
        pen.move_to(v_start);
        bool closed = false;
        while (i < last) {
            ++i;
            if (tag(i) == kOn) {
                pen.line_to(pt(i));
                continue;
            }
            if (tag(i) == kConic) {
                PenPoint control = pt(i);
                while (true) {
                    if (i >= last) {
                        pen.quad_to(control, v_start);
                        closed = true;
                        break;
                    }
                    ++i;
                    PenPoint p = pt(i);
                    if (tag(i) == kOn) {
                        pen.quad_to(control, p);
                        break;
                    }
                    if (tag(i) != kConic) return false;
                    pen.quad_to(control, mid(control, p));
                    control = p;
                }
                if (closed) break;
                continue;
            }
            // Cubic: two control points, then an end point or the contour's start.
            if (i + 1 > last || tag(i + 1) != kCubic) return false;
            PenPoint c1 = pt(i), c2 = pt(i + 1);
            i += 2;
            if (i <= last) {
                pen.cubic_to(c1, c2, pt(i));
            } else {
                pen.cubic_to(c1, c2, v_start);
                closed = true;
                break;
            }
        }
        pen.close();
        first = outline.contours[c] + 1;
    }
    return true;
}

}  // namespace zelk::index
