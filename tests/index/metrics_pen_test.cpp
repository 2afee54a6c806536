/*
 * Draws small outlines into MetricsPen by hand and checks its sampled points, its running sum and
 * the figures outline_metrics derives from them. The shapes are simple enough to work out on
 * paper. The arguments are the pen for "o", the pen for "l" and the units per em.
 */
#include "index/metrics_pen.h"

#include <gtest/gtest.h>

namespace zelk::index {
namespace {

TEST(MetricsPen, SquareOGivesTheKnownMetrics) {
    MetricsPen pen;
    pen.move_to({0, 0});
    pen.line_to({100, 0});
    pen.line_to({100, 100});
    pen.line_to({0, 100});
    pen.close();
    EXPECT_EQ(pen.points.size(), 4u);
    // Each edge adds x1*y2 - y1*x2. The right and top edges add 10000 each and the other two add
    // 0, so the sum is twice the area.
    EXPECT_EQ(pen.sum, 20000.0f);
    auto m = outline_metrics(pen, std::nullopt, 1000.0f);
    EXPECT_EQ(m.stroke_contrast, 2.0f);
    EXPECT_EQ(m.counter_area_em, 0.0f);
    EXPECT_FLOAT_EQ(m.o_width_em, 0.1f);
    EXPECT_EQ(m.centroid_x, 50.0f);
    EXPECT_EQ(m.centroid_y, 50.0f);
    // All four corners lie 50 from the mean of 50, so the deviation over the points is exactly 50.
    EXPECT_EQ(m.stddev_x, 50.0f);
    EXPECT_EQ(m.stddev_y, 50.0f);
    EXPECT_EQ(m.covariance_xy, 0.0f);
    EXPECT_EQ(m.stem_width_em, 0.0f);
}

TEST(MetricsPen, CurvesSampleEightAndTwelvePoints) {
    MetricsPen q;
    q.move_to({0, 0});
    q.quad_to({50, 100}, {100, 0});
    EXPECT_EQ(q.points.size(), 1u + 8u);
    // Point 0 is the start, so point 4 is sample 4 of 8: 0.5 * 100 = 50.
    EXPECT_FLOAT_EQ(q.points[4].y, 50.0f);  // t = 1/2
    MetricsPen c;
    c.move_to({0, 0});
    c.cubic_to({0, 100}, {100, 100}, {100, 0});
    EXPECT_EQ(c.points.size(), 1u + 12u);
    EXPECT_FLOAT_EQ(c.points[6].x, 50.0f);
    // Sample 6 of 12 is the middle: (3 * 100 + 3 * 100) / 8 = 75.
    EXPECT_FLOAT_EQ(c.points[6].y, 75.0f);
}

TEST(MetricsPen, CurveWithoutCurrentPointOnlyMoves) {
    MetricsPen q;
    q.quad_to({1, 1}, {5, 7});
    EXPECT_TRUE(q.points.empty());
    ASSERT_TRUE(q.current);
    EXPECT_EQ(q.current->x, 5.0f);
    MetricsPen c;
    c.cubic_to({1, 1}, {2, 2}, {3, 4});
    EXPECT_TRUE(c.points.empty());
    ASSERT_TRUE(c.current);
    EXPECT_EQ(c.current->y, 4.0f);
}

TEST(MetricsPen, NextContourJoinsThePreviousClosingPoint) {
    MetricsPen pen;
    pen.move_to({0, 0});
    pen.line_to({10, 0});
    pen.close();  // current back at (0, 0)
    // Had close left the pen at (10, 0), this move would add 10*10 - 0*0 = 100 and the sum would
    // end at 0.
    pen.move_to({0, 10});
    pen.line_to({10, 10});
    // (10,0)->close adds 10*0-0*0; (0,0)->(0,10) adds 0; (0,10)->(10,10) adds 0*10-10*10.
    EXPECT_EQ(pen.sum, -100.0f);
}

TEST(MetricsPen, MissingLettersGiveZeros) {
    MetricsPen l;
    l.move_to({10, 0});
    l.line_to({90, 700});
    auto only_l = outline_metrics(std::nullopt, l, 2000.0f);
    // The width of "l" is 90 - 10 = 80 units, and 80 / 2000 = 0.04.
    EXPECT_FLOAT_EQ(only_l.stem_width_em, 0.04f);
    EXPECT_EQ(only_l.stroke_contrast, 0.0f);
    EXPECT_EQ(only_l.centroid_x, 0.0f);
    EXPECT_EQ(outline_metrics(MetricsPen{}, MetricsPen{}, 1000.0f), db::OutlineMetrics{});
}

}  // namespace
}  // namespace zelk::index
