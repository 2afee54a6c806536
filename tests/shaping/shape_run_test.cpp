/*
 * Shapes short runs with two installed fonts and checks that every glyph carries the byte offset
 * of its character in the run's text. The fonts are read from fixed system paths, so the tests
 * fail where those are not installed.
 */
#include "shaping/shape_run.h"

#include <gtest/gtest.h>

#include "index/font_file.h"

namespace zelk::shaping {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kNotoHebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";

std::vector<std::uint8_t> font_bytes(const std::string& path) {
    auto bytes = index::read_file_bytes(path);
    // A fatal assertion cannot be used in a function that returns a value, so a failed read is
    // recorded and an empty buffer handed back.
    EXPECT_TRUE(bytes.ok()) << path;
    return bytes.ok() ? *bytes : std::vector<std::uint8_t>{};
}

TEST(ShapeRun, ClustersAreByteOffsetsOfTheRunText) {
    auto bytes = font_bytes(kDejaVu);
    ShapingFace face(bytes, 0);
    struct Case {
        std::string text;
        std::vector<std::uint32_t> clusters;
    };
    // "fi" becomes a single ligature glyph at offset 0. In "éa" the first letter takes two bytes,
    // so the second starts at 2.
    const Case cases[] = {
        {"fi", {0}},
        {"ab", {0, 1}},
        {"éa", {0, 2}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> clusters;
        for (const auto& g : shape_run(face, {}, c.text, HB_SCRIPT_LATIN, HB_DIRECTION_LTR)) clusters.push_back(g.cluster);
        EXPECT_EQ(clusters, c.clusters) << c.text;
    }
    EXPECT_EQ(face.upem(), 2048u);
}

TEST(ShapeRun, RightToLeftGlyphsComeInVisualOrder) {
    auto bytes = font_bytes(kNotoHebrew);
    ShapingFace face(bytes, 0);
    std::vector<std::uint32_t> clusters;
    for (const auto& g : shape_run(face, {}, "אבג", HB_SCRIPT_HEBREW, HB_DIRECTION_RTL)) clusters.push_back(g.cluster);
    // Each Hebrew letter is two bytes, so they start at 0, 2 and 4. Read from the left, the last
    // letter comes first.
    EXPECT_EQ(clusters, (std::vector<std::uint32_t>{4, 2, 0}));
}

}  // namespace
}  // namespace zelk::shaping
