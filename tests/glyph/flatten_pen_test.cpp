// The flattening pen: contours from drawing commands, and cubic subdivision's stopping tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "glyph/flatten_pen.h"

namespace zelk::glyph {
namespace {

Point cubic_at(Point p0, Point c1, Point c2, Point p3, double t) {
    double u = 1 - t;
    auto f = [&](float a, float b, float c, float d) {
        return float(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d);
    };
    return {f(p0.x, c1.x, c2.x, p3.x), f(p0.y, c1.y, c2.y, p3.y)};
}

double distance_to_curve(Point p, Point p0, Point c1, Point c2, Point p3) {
    double best = 1e30;
    for (int i = 0; i <= 20000; ++i) {
        Point q = cubic_at(p0, c1, c2, p3, i / 20000.0);
        best = std::min(best, std::hypot(double(q.x) - p.x, double(q.y) - p.y));
    }
    return best;
}

TEST(FlattenCubic, StoppingTests) {
    struct Case {
        Point p0, c1, c2, p3;
        std::size_t points;  // appended
    };
    const Case cases[] = {
        {{0, 0}, {30, 2}, {70, -2}, {100, 0}, 1},      // controls within 2 units of the chord
        {{0, 0}, {30, 2.1f}, {70, 0}, {100, 0}, 2},    // just beyond: one split is enough
        {{5, 5}, {50, 80}, {-40, 30}, {5, 5}, 1},      // end equals start
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}, 1},
    };
    for (const auto& c : cases) {
        Contour out;
        flatten_cubic(c.p0, c.c1, c.c2, c.p3, out);
        ASSERT_EQ(out.size(), c.points) << c.c1.y;
        EXPECT_EQ(out.back().x, c.p3.x);
        EXPECT_EQ(out.back().y, c.p3.y);
    }
}

TEST(FlattenCubic, PiecesLieOnTheCurveAndEndAtItsEnd) {
    const Point p0{0, 0}, c1{0, 552}, c2{448, 1000}, p3{1000, 1000};
    Contour out;
    flatten_cubic(p0, c1, c2, p3, out);
    ASSERT_GT(out.size(), 8u);
    ASSERT_LT(out.size(), 64u);
    for (const auto& p : out) EXPECT_LT(distance_to_curve(p, p0, c1, c2, p3), 0.01) << p.x << "," << p.y;
    EXPECT_EQ(out.back().x, 1000.0f);
    // No piece strays more than 2 units from the curve it stands for.
    Point prev = p0;
    for (const auto& p : out) {
        Point m{(prev.x + p.x) / 2, (prev.y + p.y) / 2};
        EXPECT_LT(distance_to_curve(m, p0, c1, c2, p3), 2.0);
        prev = p;
    }
}

TEST(FlattenCubic, NonFiniteCoordinatesStopAtTheDepthCap) {
    Contour out;
    const float inf = std::numeric_limits<float>::infinity();
    flatten_cubic({0, 0}, {inf, 0}, {0, inf}, {100, 0}, out);
    EXPECT_FALSE(out.empty());
    EXPECT_LT(out.size(), 1u << 25);
}

TEST(FlattenPen, ContoursFromDrawingCommands) {
    FlattenPen pen;
    pen.move_to({0, 0});
    pen.line_to({10, 0});
    pen.line_to({10, 10});
    pen.close();  // adds no point back to the start
    pen.move_to({50, 50});
    pen.close();  // one point: dropped
    pen.quad_to({1, 1}, {2, 2});  // no current point: nothing drawn, but it becomes current
    pen.line_to({3, 3});
    pen.line_to({4, 4});
    pen.move_to({100, 0});
    pen.quad_to({100, 300}, {400, 300});
    pen.cubic_to({400, 301}, {500, 301}, {500, 300});
    pen.finish_contour();
    ASSERT_EQ(pen.contours.size(), 3u);
    EXPECT_EQ(pen.contours[0].size(), 3u);
    EXPECT_EQ(pen.contours[0].back().y, 10.0f);
    ASSERT_EQ(pen.contours[1].size(), 2u);  // the lines alone, after the undrawn quad
    EXPECT_EQ(pen.contours[1][0].x, 3.0f);
    const Contour& curved = pen.contours[2];
    EXPECT_GT(curved.size(), 4u);
    EXPECT_EQ(curved.front().x, 100.0f);
    EXPECT_EQ(curved.back().x, 500.0f);
    EXPECT_EQ(curved[curved.size() - 2].x, 400.0f);  // the flat cubic added only its end
    EXPECT_TRUE(pen.current_contour.empty());
}

}  // namespace
}  // namespace zelk::glyph
