// Glyphs traced with a nib from font bytes: the flattened outline itself under a round nib, the
// sideways push of a flat one, the character-map rules, and agreement with fontTools' outline.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/json.h"
#include "glyph/calligraphy_trace.h"
#include "index/font_patch.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/text_scan.h"

namespace zelk::glyph {
namespace {

using test::read_fixture;

// The path data of a traced document, or "" when nothing was drawn.
std::string path_data(const std::optional<CalligraphySvg>& svg) {
    if (!svg) return "";
    auto d = test::between(svg->svg, "<path d=\"", "\"");
    EXPECT_TRUE(d && svg->svg.find("<path d=\"" + *d + "\" fill=\"currentColor\"/>") != std::string::npos) << svg->svg;
    return d.value_or("");
}

std::string trace(const std::string& fixture, std::uint32_t cp, const NibSpec& nib) {
    return path_data(trace_face_glyph(read_fixture(fixture), 0, cp, nib));
}

TEST(CalligraphyTrace, RoundNibLeavesTheContourPointsAndAddsNoClosingPoint) {
    auto svg = trace_face_glyph(read_fixture("static.ttf"), 0, 'o', CircularNib{30});
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->svg,
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 260.0 260.0\" width=\"100%\" height=\"100%\">"
              "<g transform=\"translate(80.0,180.0) scale(1,-1)\">"
              "<path d=\"M 0.0 0.0 L 100.0 0.0 L 100.0 100.0 L 0.0 100.0 Z\" fill=\"currentColor\"/></g></svg>");
    EXPECT_EQ(svg->width, 260.0f);
    EXPECT_EQ(svg->height, 260.0f);
}

TEST(CalligraphyTrace, ContourClosedByACurveEndsOnItsStart) {
    // Quadratic o: four curves between edge midpoints, the last one back to (0, 50).
    auto d = trace("variable.ttf", 'o', CircularNib{10});
    EXPECT_EQ(d.rfind("M 0.0 50.0 L ", 0), 0u) << d;
    EXPECT_NE(d.find("L 50.0 100.0 "), std::string::npos) << d;
    EXPECT_EQ(d.substr(d.size() - 13), " L 0.0 50.0 Z") << d;
    // The same from cubic (CFF) outlines.
    auto cubic = trace("cubic.otf", 'o', CircularNib{10});
    EXPECT_EQ(cubic.rfind("M 0.0 50.0 L ", 0), 0u) << cubic;
    EXPECT_EQ(cubic.substr(cubic.size() - 13), " L 0.0 50.0 Z") << cubic;
}

TEST(CalligraphyTrace, FlatNibPushesPointsByHalfWidthAcrossItsAngle) {
    struct Case {
        NibSpec nib;
        const char* data;
    };
    const Case cases[] = {
        // Edges leaving (100,0) upward and (0,100) downward run across a nib at 0 degrees.
        {RectangularNib{40, 0, 0}, "M 0.0 0.0 L 120.0 0.0 L 100.0 100.0 L 20.0 100.0 Z"},
        // 400 units would push 200; half widths stop at 0.18 em.
        {RectangularNib{400, 0, 0}, "M 0.0 0.0 L 280.0 0.0 L 100.0 100.0 L 180.0 100.0 Z"},
        // A hair below zero keeps its sign.
        {RectangularNib{40, 0, 90}, "M 0.0 20.0 L 100.0 -0.0 L 100.0 120.0 L 0.0 100.0 Z"},
        {EllipticalNib{40, 20, 0}, "M 0.0 0.0 L 110.0 0.0 L 100.0 100.0 L 10.0 100.0 Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(trace("static.ttf", 'o', c.nib), c.data);
}

TEST(CalligraphyTrace, WhatDrawsNothing) {
    const auto bytes = read_fixture("static.ttf");
    EXPECT_FALSE(trace_face_glyph(bytes, 0, ' ', CircularNib{10}));       // no contours
    EXPECT_FALSE(trace_face_glyph(bytes, 0, 0x4E00, CircularNib{10}));    // unmapped
    EXPECT_FALSE(trace_face_glyph(bytes, 0, 0x1000041, CircularNib{10}));  // beyond Unicode
    EXPECT_FALSE(trace_face_glyph(bytes, 1, 'o', CircularNib{10}));       // no such face
    EXPECT_FALSE(trace_face_glyph(std::vector<std::uint8_t>{}, 0, 'o', CircularNib{10}));
    EXPECT_TRUE(trace_face_glyph(read_fixture("duo.ttc"), 1, 'A', CircularNib{10}));
}

TEST(CalligraphyTrace, SymbolMapFallsBackToThePrivateUseCopy) {
    // The font maps only U+F041; code points from 256 have no such fallback.
    EXPECT_EQ(trace("symbol_cmap.ttf", 65, CircularNib{10}), "M 100.0 0.0 L 500.0 0.0 L 500.0 700.0 L 100.0 700.0 Z");
    EXPECT_EQ(trace("symbol_cmap.ttf", 0xF041, CircularNib{10}), trace("symbol_cmap.ttf", 65, CircularNib{10}));
    EXPECT_EQ(trace("symbol_cmap.ttf", 0x141, CircularNib{10}), "");
    EXPECT_EQ(trace("static.ttf", 0xF000 + 'o', CircularNib{10}), "");  // not a symbol map
}

// Every point of a round-nib trace of DejaVu Sans letters lies on the outline fontTools draws.
TEST(CalligraphyTrace, DejaVuLettersLieOnTheirOutlines) {
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(font, std::ios::binary);
    ASSERT_TRUE(in) << font;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Json request{{"font", font}, {"points", Json::object()}};
    for (char32_t c : U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") {
        if (!c) continue;
        auto d = trace_face_glyph(bytes, 0, c, CircularNib{10});
        auto data = path_data(d);
        ASSERT_FALSE(data.empty()) << char(c);
        std::istringstream words(data);
        std::string word;
        Json points = Json::array();
        while (words >> word) {
            if (word == "M" || word == "L" || word == "Z") continue;
            std::string y;
            words >> y;
            points.push_back({std::stod(word), std::stod(y)});
        }
        ASSERT_GT(points.size(), 3u) << char(c);
        request["points"][std::to_string(std::uint32_t(c))] = points;
    }
    test::TempDir dir;
    const auto request_file = (dir / "points.json").string();
    std::ofstream(request_file) << request.dump();
    auto py = test::run_process({"/usr/bin/python3", std::string(ZELK_TEST_FIXTURES) + "/outline_distance.py", request_file});
    ASSERT_EQ(py.exit_code, 0) << py.err;
    auto answer = Json::parse(py.out);
    ASSERT_EQ(answer.size(), 52u);
    for (const auto& [cp, distance] : answer.items()) EXPECT_LE(distance.get<double>(), 0.5) << "U+" << cp;
}

}  // namespace
}  // namespace zelk::glyph
