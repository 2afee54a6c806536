/*
 * Turns outline commands into sampled points while keeping a running bounding box and
 * cross-product sum, then computes shape metrics from the finished pens. Each drawing call
 * continues from current, so a contour must begin with move_to and end with close.
 */
#include "index/metrics_pen.h"

#include <cmath>
#include <limits>

namespace zelk::index {

// The box starts inverted so that the first point sets all four sides; until then its extents mean
// nothing, and readers check points first.
MetricsPen::MetricsPen()
    : min_x(std::numeric_limits<float>::max()),
      min_y(std::numeric_limits<float>::max()),
      max_x(-std::numeric_limits<float>::max()),
      max_y(-std::numeric_limits<float>::max()) {}

void MetricsPen::add_point(PenPoint p) {
    points.push_back(p);
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
    // Must run before current is replaced, as it needs both ends of the edge. A lone square of
    // side 10 sums to 200 in magnitude, twice its area.
    if (current) sum += current->x * p.y - p.x * current->y;
    current = p;
}

void MetricsPen::move_to(PenPoint p) {
    start = p;
    add_point(p);
}

void MetricsPen::line_to(PenPoint p) { add_point(p); }

void MetricsPen::quad_to(PenPoint c, PenPoint p) {
    if (!current) {
        current = p;
        return;
    }
    // Copied because add_point moves current at each sample. The start is already recorded, so the
    // curve adds 7 inner points and its end.
    PenPoint p0 = *current;
    for (int i = 1; i <= 7; ++i) {
        float t = static_cast<float>(i) / 8.0f, u = 1.0f - t;
        add_point({u * u * p0.x + 2 * u * t * c.x + t * t * p.x, u * u * p0.y + 2 * u * t * c.y + t * t * p.y});
    }
    add_point(p);
}

void MetricsPen::cubic_to(PenPoint c1, PenPoint c2, PenPoint p) {
    if (!current) {
        current = p;
        return;
    }
    PenPoint p0 = *current;
    for (int i = 1; i <= 11; ++i) {
        float t = static_cast<float>(i) / 12.0f, u = 1.0f - t;
        float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        add_point({a * p0.x + b * c1.x + c * c2.x + d * p.x, a * p0.y + b * c1.y + c * c2.y + d * p.y});
    }
    add_point(p);
}

void MetricsPen::close() {
    // Counts the closing edge in the sum without adding a point, so the start is not weighted
    // twice in the point statistics.
    if (start && current) sum += current->x * start->y - start->x * current->y;
    current = start;
}

db::OutlineMetrics outline_metrics(const std::optional<MetricsPen>& o, const std::optional<MetricsPen>& l, float u) {
    db::OutlineMetrics m;
    if (o) {
        float w = o->max_x - o->min_x, h = o->max_y - o->min_y;
        if (!o->points.empty() && w > 0 && h > 0) {
            // The sign depends on contour direction, which fabs removes.
            float b = w * h, area = std::fabs(o->sum);
            m.stroke_contrast = std::max(area / std::max(b, 1.0f), 0.0f);
            m.counter_area_em = std::max(b - area, 0.0f) / (u * u);
            m.o_width_em = w / u;
        }
        if (!o->points.empty()) {
            float n = static_cast<float>(o->points.size()), sx = 0, sy = 0;
            for (auto p : o->points) {
                sx += p.x;
                sy += p.y;
            }
            float cx = sx / n, cy = sy / n, vx = 0, vy = 0, cxy = 0;
            // A second pass, since the deviations need the finished mean. These statistics weigh
            // sampled points, not area, and stay in pen units instead of being divided by u.
            for (auto p : o->points) {
                vx += (p.x - cx) * (p.x - cx);
                vy += (p.y - cy) * (p.y - cy);
                cxy += (p.x - cx) * (p.y - cy);
            }
            m.centroid_x = cx;
            m.centroid_y = cy;
            m.stddev_x = std::sqrt(vx / n);
            m.stddev_y = std::sqrt(vy / n);
            m.covariance_xy = cxy / n;
        }
    }
    if (l && !l->points.empty()) m.stem_width_em = (l->max_x - l->min_x) / u;
    return m;
}

}  // namespace zelk::index
