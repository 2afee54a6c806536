// Skeleton letters written with a nib: the exact documents, stroke widths by direction, the
// derived nib parameters and the number writer both calligraphy commands share.
#include <gtest/gtest.h>

#include <cmath>

#include "glyph/calligraphy_render.h"
#include "glyph/calligraphy_skeletons.h"
#include "support/text_scan.h"

namespace zelk::glyph {
namespace {

// An error and a character without a skeleton both come back as nullopt, but an error also records
// a test failure, so only the second can pass quietly.
std::optional<CalligraphySvg> draw(std::string_view text, const NibSpec& nib) {
    auto drawn = render_calligraphy_skeleton(text, nib);
    EXPECT_TRUE(drawn.ok());
    return drawn.ok() ? *drawn : std::nullopt;
}

// The stroke widths in drawing order.
std::vector<std::string> widths(const CalligraphySvg& svg) {
    // The values stay as text, so tests compare them after rounding to one decimal.
    return test::all_between(svg.svg, "stroke-width=\"", "\"");
}

TEST(CalligraphyNumber, FixedOneDecimalFromTheExactBinaryValue) {
    // Ties are judged on the stored float: 0.35f lies just below 0.35 and gives 0.3, while 1.35f
    // lies just above 1.35 and gives 1.4. 0.25f is exact, so it goes to the even digit, 0.2. The
    // sign survives rounding to zero, as in "-0.0".
    const std::pair<float, const char*> cases[] = {
        {500.0f, "500.0"},   {161.0f, "161.0"},   {-420.0f, "-420.0"}, {0.0f, "0.0"},
        {0.25f, "0.2"},      {0.75f, "0.8"},      {1.25f, "1.2"},      {-2.25f, "-2.2"},  // exact ties go to even
        {0.35f, "0.3"},      {1.35f, "1.4"},      {0.05f, "0.1"},      {0.45f, "0.4"},    // the float, not its decimal
        {-0.04f, "-0.0"},    {-0.05f, "-0.1"},    {-0.0f, "-0.0"},     {1e7f, "10000000.0"},
        {123456.79f, "123456.8"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(svg_number(value), text) << value;
}

TEST(CalligraphyNib, DerivedSizeAspectAndAngle) {
    struct Case {
        NibSpec nib;
        float size, aspect, angle;
    };
    // Sizes below 1 rise to 1. An ellipse's aspect is minor over major, held between 0 and 1; a
    // rectangle's is the smaller side over the larger, so 3 by 30 keeps size 3 but has aspect 0.1.
    // Angles go from degrees to radians by the factor 0.017453292, which is pi / 180.
    const Case cases[] = {
        {CircularNib{20}, 20, 1, 0},
        {CircularNib{0.5f}, 1, 1, 0},
        {EllipticalNib{20, 5, 90}, 20, 0.25f, 90 * 0.017453292f},
        {EllipticalNib{20, 40, 0}, 20, 1, 0},   // minor above major: clamped to round
        {EllipticalNib{0, 5, 0}, 1, 1, 0},      // 5 / 0.001, clamped
        {EllipticalNib{10, -5, 0}, 10, 0, 0},
        {RectangularNib{30, 3, 0}, 30, 0.1f, 0},
        {RectangularNib{3, 30, 45}, 3, 0.1f, 45 * 0.017453292f},
        {RectangularNib{0, 0, 0}, 1, 0, 0},
    };
    for (const auto& c : cases) {
        auto p = nib_params(c.nib);
        // The comparisons are exact, so the expected angles are written as the same float product
        // and not as rounded results.
        EXPECT_EQ(p.size, c.size);
        EXPECT_EQ(p.aspect, c.aspect);
        EXPECT_EQ(p.angle, c.angle);
    }
}

TEST(CalligraphySkeletons, ThirtyOneCharactersAndZeroIsO) {
    EXPECT_EQ(CALLIGRAPHY_SKELETONS.size(), 31u);
    std::u32string all;
    // Joining the characters checks the table's order along with its contents: a missing, repeated
    // or moved entry changes the string.
    for (const auto& entry : CALLIGRAPHY_SKELETONS) all += entry.character;
    EXPECT_EQ(all, U"ABCDEFGHIJKLMNOPQRSTUVWXYZag01&");
    auto zero = skeleton_strokes(U'0'), o = skeleton_strokes(U'O');
    ASSERT_TRUE(zero && o);
    ASSERT_EQ(zero->size(), 1u);
    ASSERT_EQ(zero->front().size(), o->front().size());
    for (std::size_t i = 0; i < zero->front().size(); ++i) {
        EXPECT_EQ(zero->front()[i].x, o->front()[i].x);
        EXPECT_EQ(zero->front()[i].y, o->front()[i].y);
    }
    EXPECT_EQ(skeleton_strokes(U'g')->front()[5].y, -200.0f);
    // 19 points make 18 segments, the number of stroke widths the render test expects for "&".
    EXPECT_EQ(skeleton_strokes(U'&')->front().size(), 19u);
    EXPECT_FALSE(skeleton_strokes(U'b'));
}

TEST(CalligraphyRender, CircularNibOnI) {
    auto svg = draw("I", CircularNib{20});
    ASSERT_TRUE(svg);
    // The stroke runs from (500, 0) to (500, 700) with a margin of 80 on each side. That gives the
    // shifts -(500 - 80) = -420 and 700 + 80 = 780, and the height 700 + 160 = 860. The stroke has
    // no width of its own, which counts as 1, so the width is 1 + 160 = 161.
    EXPECT_EQ(svg->svg,
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 161.0 860.0\" width=\"100%\" height=\"100%\">"
              "<g transform=\"translate(-420.0,780.0) scale(1,-1)\">"
              "<path d=\"M 500.0 0.0 L 500.0 700.0\" stroke=\"currentColor\" stroke-width=\"20.0\" "
              "stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\"/></g></svg>");
    EXPECT_EQ(svg->width, 161.0f);
    EXPECT_EQ(svg->height, 860.0f);
    EXPECT_EQ(widths(*draw("I", CircularNib{0.5f})), std::vector<std::string>{"1.0"});
}

TEST(CalligraphyRender, StrokeWidthFollowsDirectionAgainstTheNib) {
    using W = std::vector<std::string>;
    // H: left stem, right stem, bar.
    EXPECT_EQ(widths(*draw("H", RectangularNib{30, 3, 0})), (W{"30.0", "30.0", "3.0"}));
    // Turning the nib by 90 degrees swaps the roles: the stems now run along its long side and get
    // 3, while the bar crosses it and gets 30.
    EXPECT_EQ(widths(*draw("H", RectangularNib{30, 3, 90})), (W{"3.0", "3.0", "30.0"}));
    // 40 over 20 is held to an aspect of 1, so the nib is round and its 30 degrees change nothing.
    EXPECT_EQ(draw("A", EllipticalNib{20, 40, 30})->svg, draw("A", CircularNib{20})->svg);
    // The size 0 rises to 1 and the aspect is held to 1, which makes this the round nib of size 1.
    EXPECT_EQ(draw("A", EllipticalNib{0, 5, 0})->svg, draw("A", CircularNib{1})->svg);
    // A segment running along the nib angle gets aspect × size.
    EXPECT_EQ(widths(*draw("T", EllipticalNib{40, 10, 0})), (W{"10.0", "40.0"}));
}

TEST(CalligraphyRender, WhichCharactersDraw) {
    // Only the first character is drawn; the rest of the text is ignored.
    EXPECT_EQ(draw("Abc", CircularNib{10})->svg, draw("A", CircularNib{10})->svg);
    // A character without a skeleton is a successful call with no drawing, unlike the empty string
    // below, which is an error.
    EXPECT_FALSE(draw("b", CircularNib{10}));
    EXPECT_FALSE(draw(" ", CircularNib{10}));
    EXPECT_FALSE(draw("\xC3\xA9", CircularNib{10}));  // é
    auto amp = draw("&", CircularNib{10});
    ASSERT_TRUE(amp);
    EXPECT_EQ(widths(*amp).size(), 18u);
    EXPECT_EQ(draw("0", RectangularNib{30, 3, 30})->svg, draw("O", RectangularNib{30, 3, 30})->svg);
    auto g = draw("g", CircularNib{10});
    ASSERT_TRUE(g);
    EXPECT_EQ(g->height, 700.0f + 160.0f);  // from -200 to 500
    // Called directly because draw() would record the expected error as a test failure.
    auto empty = render_calligraphy_skeleton("", CircularNib{10});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().display(), "calligraphy_render requires a non-empty character string");
}

}  // namespace
}  // namespace zelk::glyph
