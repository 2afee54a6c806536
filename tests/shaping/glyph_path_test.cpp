#include "shaping/glyph_path.h"

#include <gtest/gtest.h>

#include <regex>

#include "base/json.h"
#include "index/font_file.h"
#include "support/process.h"

namespace zelk::shaping {
namespace {

struct Box {
    double x_min = 1e9, y_min = 1e9, x_max = -1e9, y_max = -1e9;
};

// Every coordinate of a path, on and off the curve, as x y pairs.
Box points_box(const std::string& d) {
    static const std::regex number(R"(-?[0-9.]+(e-?[0-9]+)?)");
    std::vector<double> values;
    for (auto it = std::sregex_iterator(d.begin(), d.end(), number); it != std::sregex_iterator(); ++it) {
        values.push_back(std::stod(it->str()));
    }
    Box box;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        box.x_min = std::min(box.x_min, values[i]), box.x_max = std::max(box.x_max, values[i]);
        box.y_min = std::min(box.y_min, values[i + 1]), box.y_max = std::max(box.y_max, values[i + 1]);
    }
    return box;
}

// fontTools' glyf bounds, which are those of every point of the outline.
Json glyf_bounds(const std::string& font, const std::string& glyph) {
    auto r = test::run_process({"/usr/bin/python3", "-c",
                                "import json,sys\nfrom fontTools.ttLib import TTFont\n"
                                "f=TTFont(sys.argv[1]);g=f['glyf'][sys.argv[2]];order=f.getGlyphOrder()\n"
                                "print(json.dumps({'gid':order.index(sys.argv[2]),'box':[g.xMin,g.yMin,g.xMax,g.yMax]}))",
                                font, glyph});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return Json::parse(r.out);
}

TEST(GlyphPath, OutlinePointsSpanTheGlyfBoundsOfRealGlyphs) {
    struct Case {
        std::string font, glyph;
        std::size_t contours;
    };
    const Case cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "o", 2},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "B", 3},
        // A Hebrew point: no advance, drawn below the baseline.
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "uni05B8", 1},
        {"/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", "uni0645.init", 0},
    };
    for (const auto& c : cases) {
        auto bytes = index::read_file_bytes(c.font);
        ASSERT_TRUE(bytes.ok()) << c.font;
        ShapingFace face(*bytes, 0);
        auto facts = glyf_bounds(c.font, c.glyph);
        auto d = glyph_svg_path(face, facts["gid"].get<std::uint32_t>());
        ASSERT_FALSE(d.empty()) << c.glyph;
        EXPECT_EQ(d.front(), 'M') << c.glyph;
        if (c.contours > 0) EXPECT_EQ(std::count(d.begin(), d.end(), 'Z'), c.contours) << c.glyph << " " << d;
        auto box = points_box(d);
        EXPECT_EQ((Json{box.x_min, box.y_min, box.x_max, box.y_max}), facts["box"]) << c.font << " " << c.glyph;
    }
}

TEST(GlyphPath, NothingToDrawIsEmpty) {
    auto bytes = index::read_file_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(bytes.ok());
    ShapingFace face(*bytes, 0);
    EXPECT_EQ(glyph_svg_path(face, 3), "");  // space
    EXPECT_EQ(glyph_svg_path(face, 1'000'000), "");
    std::vector<std::uint8_t> junk(64, 0x5a);
    ShapingFace broken(junk, 0);
    EXPECT_EQ(glyph_svg_path(broken, 1), "");
}

}  // namespace
}  // namespace zelk::shaping
