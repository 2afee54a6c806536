#include "shaping/shape_run.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/json.h"
#include "index/font_file.h"
#include "shaping/paragraph.h"
#include "shaping/utf8_chars.h"
#include "support/process.h"

namespace zelk::shaping {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kNotoHebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";
const std::string kNotoArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

std::vector<std::uint8_t> font_bytes(const std::string& path) {
    auto bytes = index::read_file_bytes(path);
    EXPECT_TRUE(bytes.ok()) << path;
    return bytes.ok() ? *bytes : std::vector<std::uint8_t>{};
}

std::string script_tag(hb_script_t script) {
    char tag[5] = {};
    hb_tag_to_string(hb_script_to_iso15924_tag(script), tag);
    return tag;
}

// The command-line shaper's answer for one run, as [gid, cluster, ax, ay, dx, dy] rows.
std::vector<std::array<std::int64_t, 6>> reference_glyphs(const std::string& font, const TextRun& run,
                                                          const std::string& features) {
    std::string unicodes;
    for (const auto& c : utf8_chars(run.text)) {
        unicodes += fmt::format("{}U+{:04X}", unicodes.empty() ? "" : ",", static_cast<std::uint32_t>(c.code_point));
    }
    std::vector<std::string> argv = {"/usr/bin/hb-shape", "--output-format=json", "--no-glyph-names", "--utf8-clusters",
                                     std::string("--direction=") + (run.direction == HB_DIRECTION_RTL ? "rtl" : "ltr"),
                                     "--script=" + script_tag(run.script), "--unicodes=" + unicodes, font};
    if (!features.empty()) argv.push_back("--features=" + features);
    auto r = test::run_process(argv, {{"LC_ALL", "C"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::array<std::int64_t, 6>> out;
    for (const auto& g : Json::parse(r.out)) {
        out.push_back({g["g"].get<std::int64_t>(), g["cl"].get<std::int64_t>(), g["ax"].get<std::int64_t>(),
                       g["ay"].get<std::int64_t>(), g["dx"].get<std::int64_t>(), g["dy"].get<std::int64_t>()});
    }
    return out;
}

TEST(ShapeRun, EveryRunMatchesTheCommandLineShaper) {
    struct Case {
        const std::string& font;
        std::string text;
    };
    const Case cases[] = {
        {kDejaVu, "office fluffy affine"},
        {kDejaVu, "Hello שָׁלוֹם and سلام عليكم!"},
        {kDejaVu, "(abc) אבג [123] def"},
        {kNotoHebrew, "שָׁלוֹם עולם 42 office"},
        {kNotoHebrew, "abc אבג def"},
        {kNotoArabic, "السلام عليكم 123 fi"},
        {kNotoArabic, "بر لا ﻻ affine"},
    };
    for (const auto& c : cases) {
        auto bytes = font_bytes(c.font);
        ShapingFace face(bytes, 0);
        for (const std::string features : {"", "liga=0"}) {
            std::vector<hb_feature_t> list;
            if (!features.empty()) list.push_back(whole_run_feature(HB_TAG('l', 'i', 'g', 'a'), 0));
            for (const auto& run : shape_paragraph(c.text)) {
                std::vector<std::array<std::int64_t, 6>> ours;
                for (const auto& g : shape_run(face, list, run.text, run.script, run.direction)) {
                    ours.push_back({g.glyph_id, g.cluster, g.x_advance, g.y_advance, g.x_offset, g.y_offset});
                }
                EXPECT_EQ(ours, reference_glyphs(c.font, run, features))
                    << c.font << " run \"" << run.text << "\" features " << features;
            }
        }
    }
}

TEST(ShapeRun, ClustersAreByteOffsetsOfTheRunText) {
    auto bytes = font_bytes(kDejaVu);
    ShapingFace face(bytes, 0);
    struct Case {
        std::string text;
        std::vector<std::uint32_t> clusters;
    };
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
    EXPECT_EQ(clusters, (std::vector<std::uint32_t>{4, 2, 0}));
}

}  // namespace
}  // namespace zelk::shaping
