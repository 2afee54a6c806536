// Glyph pictures: outline sizes against fontTools, the source each font draws from (told by its
// colours), strikes, variations, the opaque PNG form and the inputs that draw nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "base/json.h"
#include "glyph/nominal_glyph.h"
#include "glyph/render_glyph.h"
#include "index/font_patch.h"
#include "support/files.h"
#include "support/png_picture.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::glyph {
namespace {

using Vars = std::vector<VariationSetting>;
using Rgb = std::array<int, 3>;

std::string fixture_path(const std::string& name) { return std::string(ZELK_TEST_FIXTURES) + "/fonts/" + name; }

// Renders one glyph and decodes the PNG, so the tests below can look at pixels instead of base64.
// Empty means either that nothing was drawn or that the PNG did not decode; the second has been
// reported here as a failure. The checks are EXPECT because gtest's ASSERT macros return without a
// value and cannot stand in a function that returns one.
std::optional<test::Picture> draw(const std::vector<std::uint8_t>& bytes, std::uint32_t face, std::uint32_t gid,
                                  float size, const Vars& vars = {}) {
    auto image = render_glyph_png(bytes, face, gid, size, vars);
    if (!image) return std::nullopt;
    // Padded base64 comes in groups of four characters, so any remainder means the padding is
    // missing.
    EXPECT_EQ(image->data.size() % 4, 0u);
    auto pic = test::decode_png(test::base64_decode(image->data));
    EXPECT_TRUE(pic.has_value());
    if (!pic) return std::nullopt;
    EXPECT_EQ(pic->form_error, "");
    // The size is held twice, in the returned image and in the PNG itself, and the two must agree.
    EXPECT_EQ(pic->width, image->width);
    EXPECT_EQ(pic->height, image->height);
    return pic;
}

std::optional<test::Picture> draw(const std::string& font, std::uint32_t face, std::uint32_t gid, float size,
                                  const Vars& vars = {}) {
    return draw(test::read_fixture(font), face, gid, size, vars);
}

// Glyph ids of the drawing fixtures.
constexpr std::uint32_t kSpace = 1, kA = 2, kLayer0 = 3, kBar = 5;

// One instance as each side is given it: vars goes to the renderer, location to fontTools. They
// differ where the renderer has to settle the request itself, by clamping a value or choosing
// among repeated tags.
struct OutlineCase {
    const char* font;
    std::uint32_t face, gid;
    float size;
    Vars vars;
    Json location;  // what fontTools is given for the same instance
};

// All cases go to a single Python run as one JSON array, and the answers are matched by index, so
// the script has to keep the order of the rows. Each answer holds the width at 0 and the height at
// 1.
TEST(RenderGlyph, OutlineSizesMatchFontToolsControlBounds) {
    // A size of 0 is compared as well as ordinary ones. The wght 5000 row must come out as
    // fontTools draws 900, so the value is clamped to the axis, and the row that sets 900 and then
    // 500 must match 500, so the last setting of a tag wins.
    const OutlineCase cases[] = {
        {"static.ttf", 0, 2, 48, {}, Json::object()},
        {"static.ttf", 0, 8, 13.5f, {}, Json::object()},
        {"static.ttf", 0, 2, 0, {}, Json::object()},
        {"cubic.otf", 0, 8, 37.5f, {}, Json::object()},
        {"cubic.otf", 0, 2, 200, {}, Json::object()},
        {"trio.ttc", 2, 2, 64, {}, Json::object()},
        {"duo.ttc", 0, kA, 20, {}, Json::object()},
        {"duo.ttc", 1, kA, 20, {}, Json::object()},
        {"avar.ttf", 0, kBar, 100, {}, Json::object()},
        {"avar.ttf", 0, kBar, 100, {{"wght", 700}}, {{"wght", 700}}},
        {"avar.ttf", 0, kBar, 100, {{"wght", 650}}, {{"wght", 650}}},
        {"avar.ttf", 0, kBar, 100, {{"wght", 5000}}, {{"wght", 900}}},
        {"avar.ttf", 0, kBar, 100, {{"wght", 900}, {"wght", 500}}, {{"wght", 500}}},
        {"avar.ttf", 0, kA, 100, {{"wght", 100}}, {{"wght", 100}}},
        {"avar.ttf", 0, kA, 100, {{"wght", 250.5f}}, {{"wght", 250.5}}},
    };
    Json request = Json::array();
    for (const auto& c : cases) request.push_back({fixture_path(c.font), c.face, c.gid, c.size, c.location});
    auto py = test::run_process(
        {"/usr/bin/python3", std::string(ZELK_TEST_FIXTURES) + "/glyph_bounds.py", request.dump()});
    // ASSERT stops the test here, since the output of a failed run could not be parsed as the
    // expected sizes.
    ASSERT_EQ(py.exit_code, 0) << py.err;
    auto expected = Json::parse(py.out);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(request[i].dump());
        auto pic = draw(c.font, c.face, c.gid, c.size, c.vars);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->width, expected[i][0].get<std::uint32_t>());
        EXPECT_EQ(pic->height, expected[i][1].get<std::uint32_t>());
        // A blank canvas of the right size would satisfy the two checks above. The loop steps four
        // bytes at a time through the red channel, and at least one pixel has to be darker than
        // 128.
        int darkest = 255;
        for (std::size_t p = 0; p < pic->rgba.size(); p += 4) darkest = std::min<int>(darkest, pic->rgba[p]);
        EXPECT_LT(darkest, 128);
    }
}

// Variation settings that name no axis of the font, or name it in the wrong case, leave the default.
TEST(RenderGlyph, SettingsThatMissEveryAxisDrawTheDefault) {
    // The picture without settings is the reference. Whole results are compared with it, size and
    // data together, so a shift too small to change the canvas would also show.
    auto plain = render_glyph_png(test::read_fixture("avar.ttf"), 0, kBar, 100, {});
    ASSERT_TRUE(plain);
    for (const Vars& vars : {Vars{{"WGHT", 900}}, Vars{{"wdth", 75}}, Vars{{"wg", 900}}, Vars{{"", 900}}}) {
        EXPECT_EQ(render_glyph_png(test::read_fixture("avar.ttf"), 0, kBar, 100, vars), plain) << vars[0].first;
    }
    // Only the first four characters of a longer name count: "wghtx" at 900 has to draw what
    // "wght" at 900 draws, whereas the shorter "wg" above matches no axis.
    EXPECT_EQ(render_glyph_png(test::read_fixture("avar.ttf"), 0, kBar, 100, {{"wghtx", 900}}),
              render_glyph_png(test::read_fixture("avar.ttf"), 0, kBar, 100, {{"wght", 900}}));
    // A font without axes ignores the list.
    EXPECT_EQ(render_glyph_png(test::read_fixture("static.ttf"), 0, 2, 48, {{"wght", 900}}),
              render_glyph_png(test::read_fixture("static.ttf"), 0, 2, 48, {}));
}

// One glyph at one size, with the canvas it must fill and one pixel to sample. Sources differ in
// colour, so the sample shows which strike, layer or outline was drawn.
struct SourceCase {
    const char* name;
    const char* font;
    std::uint32_t gid;
    float size;
    std::uint32_t width, height;
    std::uint32_t x, y;  // a pixel whose colour tells the source
    Rgb colour;
};

// The sbix rows pin the strike choice. Size 50 takes 64, the first strike that is large enough,
// and shrinks it to 50; size 200 exceeds them all and enlarges 160; 64.5 still takes 64 and leaves
// it at 64 pixels. Bitmap sides scale by size over strike: the 20 x 14 bitmap at 30 becomes 20 *
// 30 / 20 = 30 by 14 * 30 / 20 = 21.
TEST(RenderGlyph, SourceStrikeAndSizeByColour) {
    // Layers blend with a divisor of 256: a full red layer ends as (253, 2, 2) over white.
    const Rgb black{0, 0, 0}, white{255, 255, 255}, red{253, 2, 2}, grey{128, 128, 128};
    // For the COLR rows at size 100 one pixel covers ten font units, and row 0 is at the top, y =
    // 750. Pixel (10, 74) is near (100, 5), inside the red layer only; (70, 14) is near (700,
    // 605), inside the foreground layer only; (40, 40) is near (400, 345), inside both, where the
    // later layer must win. At size 0 a pixel is one unit, so the canvas grows from 85 to 850.
    const SourceCase cases[] = {
        // COLR: red layer (0,-100)-(600,500) under a foreground layer (250,150)-(850,750).
        {"colr red layer", "colr.ttf", kA, 100, 85, 85, 10, 74, red},
        {"colr foreground layer", "colr.ttf", kA, 100, 85, 85, 70, 14, grey},
        {"colr foreground over red", "colr.ttf", kA, 100, 85, 85, 40, 40, grey},
        {"colr index beyond the palette", "colr.ttf", kBar, 100, 60, 60, 30, 30, white},
        {"colr glyph without a record", "colr.ttf", kLayer0, 100, 60, 60, 30, 30, black},
        {"colr at size 0", "colr.ttf", kA, 0, 850, 850, 100, 740, red},
        // sbix strikes 20, 32, 64 and 160 in red, green, blue and orange.
        {"sbix 64 scaled down", "sbix.ttf", kA, 50, 50, 50, 25, 25, {0, 0, 255}},
        {"sbix 160 scaled up", "sbix.ttf", kA, 200, 200, 200, 100, 100, {255, 160, 0}},
        {"sbix 32 as stored", "sbix.ttf", kA, 32, 32, 32, 16, 16, {0, 128, 0}},
        {"sbix first at least the size", "sbix.ttf", kA, 10, 10, 10, 5, 5, {255, 0, 0}},
        {"sbix 64 for 64.5", "sbix.ttf", kA, 64.5f, 64, 64, 32, 32, {0, 0, 255}},
        {"sbix size 0 draws the outline", "sbix.ttf", kA, 0, 400, 700, 200, 350, black},
        {"sbix glyph without bitmaps", "sbix.ttf", kBar, 100, 8, 70, 4, 35, black},
        // CBDT: one 20-ppem strike of a 20 x 14 purple bitmap.
        {"cbdt as stored", "cbdt.ttf", kA, 20, 20, 14, 10, 7, {128, 0, 255}},
        {"cbdt scaled up", "cbdt.ttf", kA, 30, 30, 21, 15, 10, {128, 0, 255}},
        {"cbdt scaled down", "cbdt.ttf", kA, 10, 10, 7, 5, 3, {128, 0, 255}},
        // EBDT: one 8-ppem one-bit frame.
        {"ebdt frame edge", "ebdt.ttf", kA, 8, 8, 8, 0, 0, black},
        {"ebdt frame inside", "ebdt.ttf", kA, 8, 8, 8, 4, 4, white},
        {"ebdt scaled up", "ebdt.ttf", kA, 16, 16, 16, 8, 8, white},
        {"space", "static.ttf", kSpace, 48, 1, 1, 0, 0, white},
        {"space in a colour font", "colr.ttf", kSpace, 48, 1, 1, 0, 0, white},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pic = draw(c.font, 0, c.gid, c.size);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->width, c.width);
        EXPECT_EQ(pic->height, c.height);
        // A canvas of the wrong size has already been reported above; skipping the sample keeps
        // the read inside the picture.
        if (c.x >= pic->width || c.y >= pic->height) continue;
        auto got = pic->rgb(c.x, c.y);
        // One level of difference per channel is allowed, which leaves room for rounding in
        // blending and scaling.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.colour[i], 1) << i;
    }
}

// Each input must give an empty result, not a blank picture, unlike the space glyph above, which
// draws one white pixel. The bitmap-only fonts have no outline to fall back on, so size 0 or a
// missing bitmap leaves nothing to draw. In the last row 20 x 14 grows a thousandfold to 20000 x
// 14000, or 280 million pixels, against a limit of 2^26, about 67 million.
TEST(RenderGlyph, InputsThatDrawNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t face, gid;
        float size;
    } cases[] = {
        {"not a font", {'n', 'o', 'p', 'e', 0, 0, 0, 0}, 0, 2, 48},
        {"empty", {}, 0, 2, 48},
        {"face 1 of a plain font", test::read_fixture("static.ttf"), 1, 2, 48},
        {"face 2 of a two-face collection", test::read_fixture("duo.ttc"), 2, 2, 48},
        {"glyph id at the glyph count", test::read_fixture("static.ttf"), 0, 15, 48},
        {"glyph id 70000", test::read_fixture("static.ttf"), 0, 70000, 48},
        {"bitmap-only font at size 0", test::read_fixture("ebdt.ttf"), 0, kA, 0},
        {"bitmap-only glyph without a bitmap", test::read_fixture("ebdt.ttf"), 0, kBar, 8},
        {"colour-bitmap font glyph without a bitmap", test::read_fixture("cbdt.ttf"), 0, kBar, 20},
        {"infinite size", test::read_fixture("static.ttf"), 0, 2, inf},
        {"size 1e30", test::read_fixture("static.ttf"), 0, 2, 1e30f},
        {"canvas over 16384 pixels a side", test::read_fixture("static.ttf"), 0, 2, 30000},
        {"bitmap resized past 2^26 pixels", test::read_fixture("cbdt.ttf"), 0, kA, 20000},
    };
    for (const auto& c : cases) EXPECT_FALSE(render_glyph_png(c.bytes, c.face, c.gid, c.size, {})) << c.name;
}

// Sizes that are not positive numbers act as 0, one pixel per font unit, here 80 x 700. NaN needs
// its own check because it compares false with everything, so a test such as size <= 0 does not
// catch it.
TEST(RenderGlyph, NegativeAndNanSizesDrawInFontUnits) {
    auto bytes = test::read_fixture("static.ttf");
    auto units = render_glyph_png(bytes, 0, 2, 0, {});
    ASSERT_TRUE(units);
    EXPECT_EQ(units->width, 80u);
    EXPECT_EQ(units->height, 700u);
    EXPECT_EQ(render_glyph_png(bytes, 0, 2, -12, {}), units);
    EXPECT_EQ(render_glyph_png(bytes, 0, 2, std::nanf(""), {}), units);
}

// A renderer that stays open must carry nothing over from one glyph to the next. Glyph 2 is drawn
// first and again after others, and glyph 99 checks that both routes also agree on an id far up
// the range. Each call is compared with a fresh open using the same size and settings.
TEST(RenderGlyph, OneOpenedFaceDrawsWhatFreshOpensDraw) {
    for (const char* font : {"colr.ttf", "sbix.ttf", "cbdt.ttf", "avar.ttf", "static.ttf"}) {
        auto bytes = test::read_fixture(font);
        for (float size : {0.0f, 20.0f, 50.0f}) {
            auto renderer = GlyphRenderer::open(bytes, 0, size, {{"wght", 700}});
            ASSERT_TRUE(renderer);
            for (std::uint32_t gid : {2u, 1u, 5u, 3u, 2u, 99u}) {
                EXPECT_EQ(renderer->render(gid), render_glyph_png(bytes, 0, gid, size, {{"wght", 700}}))
                    << font << " " << size << " " << gid;
            }
        }
    }
}

// A second, independent decoder reads the files, so a mistake shared by the encoder and the test's
// own decoder would show. Image.open only reads the header; im.load() forces the pixel data to be
// decoded.
TEST(RenderGlyph, PillowDecodesThePictures) {
    test::TempDir dir;
    std::vector<std::string> argv = {"/usr/bin/python3", "-c",
                                     "import sys\nfrom PIL import Image\n"
                                     "for p in sys.argv[1:]:\n"
                                     "    im = Image.open(p); im.load(); print(im.mode, im.size[0], im.size[1])\n"};
    std::string expected;
    int n = 0;
    // Only the first row names std::tuple; the braced rows take its element types, const char*,
    // uint32_t and float.
    for (auto [font, gid, size] : {std::tuple{"colr.ttf", kA, 40.0f}, {"sbix.ttf", kA, 50.0f}, {"static.ttf", 1u, 48.0f},
                                   {"cubic.otf", 8u, 31.0f}, {"ebdt.ttf", kA, 12.0f}}) {
        auto image = render_glyph_png(test::read_fixture(font), 0, gid, size, {});
        ASSERT_TRUE(image) << font;
        auto png = test::base64_decode(image->data);
        auto path = dir / (std::to_string(n++) + ".png");
        test::write_file(path, std::string(png.begin(), png.end()));
        argv.push_back(path.string());
        // One line per file, in the order of argv, matching what print writes: mode, width and
        // height separated by spaces.
        expected += "RGBA " + std::to_string(image->width) + " " + std::to_string(image->height) + "\n";
    }
    auto py = test::run_process(argv);
    ASSERT_EQ(py.exit_code, 0) << py.err;
    EXPECT_EQ(py.out, expected);
}

// Real colour fonts from Debian (installed by scripts/setup.sh).
std::vector<std::uint8_t> system_font(const std::string& path) {
    // A missing file gives an empty vector, which the callers take as the sign to skip.
    if (!std::filesystem::exists(path)) return {};
    auto text = test::read_all(path);
    return {text.begin(), text.end()};
}

TEST(RenderGlyph, NotoColorEmojiStrikeResizedFrom109) {
    auto bytes = system_font("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
    if (bytes.empty()) GTEST_SKIP() << "fonts-noto-color-emoji is not installed";
    // The face is opened only to turn the character into a glyph id; draw opens the bytes again by
    // itself.
    auto face = index::open_face(bytes, 0);
    ASSERT_TRUE(face.ok());
    auto gid = nominal_glyph(*face, 0x1F600);
    ASSERT_TRUE(gid);
    auto stored = draw(bytes, 0, *gid, 109);
    auto resized = draw(bytes, 0, *gid, 48);
    ASSERT_TRUE(stored && resized);
    // The product comes before the integer division, so the result is rounded down once: a bitmap
    // 136 pixels wide would give 136 * 48 / 109 = 59.
    EXPECT_EQ(resized->width, stored->width * 48 / 109);
    EXPECT_EQ(resized->height, stored->height * 48 / 109);
    // The grinning face is yellow in its middle.
    auto mid = resized->rgb(resized->width / 2, resized->height / 4);
    // Yellow means strong red and green with little blue. The sample lies a quarter of the way
    // down, on the middle column.
    EXPECT_GT(mid[0], 200);
    EXPECT_GT(mid[1], 120);
    EXPECT_LT(mid[2], 100);
}

TEST(RenderGlyph, AmiriQuranColoredDrawsItsColourLayers) {
    auto bytes = system_font("/usr/share/fonts/opentype/fonts-hosny-amiri/AmiriQuranColored.ttf");
    if (bytes.empty()) GTEST_SKIP() << "fonts-hosny-amiri is not installed";
    auto face = index::open_face(bytes, 0);
    ASSERT_TRUE(face.ok());
    auto gid = nominal_glyph(*face, 0x0623);  // alef with hamza above: a black alef and a coloured hamza
    ASSERT_TRUE(gid);
    auto pic = draw(bytes, 0, *gid, 96);
    ASSERT_TRUE(pic);
    bool coloured = false, dark = false;
    // Black edges smoothed over white keep their three channels equal, so they never count as
    // coloured; one pixel whose neighbouring channels differ by more than 60 is enough. Dark needs
    // all channels below 140 and red close to green. Both must turn up, which shows that neither
    // layer replaced the other.
    for (std::uint32_t y = 0; y < pic->height; ++y) {
        for (std::uint32_t x = 0; x < pic->width; ++x) {
            auto [r, g, b] = pic->rgb(x, y);
            coloured = coloured || std::abs(r - g) > 60 || std::abs(g - b) > 60;
            dark = dark || (r < 140 && g < 140 && b < 140 && std::abs(r - g) < 4);
        }
    }
    EXPECT_TRUE(coloured);
    EXPECT_TRUE(dark);
}

}  // namespace
}  // namespace zelk::glyph
