#pragma once
// The pen that samples a glyph outline for the shape metrics, and the metrics themselves.
#include <optional>
#include <vector>

#include "db/font_record.h"

namespace zelk::index {

struct PenPoint {
    float x = 0;
    float y = 0;
};

struct MetricsPen {
    std::vector<PenPoint> points;
    std::optional<PenPoint> current;
    std::optional<PenPoint> start;
    float sum = 0;  // twice the signed area, not halved
    float min_x, min_y, max_x, max_y;

    MetricsPen();
    void move_to(PenPoint p);
    void line_to(PenPoint p);
    void quad_to(PenPoint c, PenPoint p);
    void cubic_to(PenPoint c1, PenPoint c2, PenPoint p);
    void close();

private:
    void add_point(PenPoint p);
};

// `o` and `l` are the pens of those letters, nullopt when missing; `units_per_em` is U.
db::OutlineMetrics outline_metrics(const std::optional<MetricsPen>& o, const std::optional<MetricsPen>& l,
                                   float units_per_em);

}  // namespace zelk::index
