#include "commands/shape_text.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "index/font_file.h"
#include "shaping/shape_run.h"
#include "shaping/utf8_chars.h"
#include "support/process.h"

namespace zelk::commands::fonts {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kNotoHebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";
const std::string kNotoArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

// The command-line shaper's glyphs for one run, keyed as shape_text writes them.
Json reference_glyphs(const std::string& font, const Json& run, const std::string& features) {
    std::string unicodes;
    for (const auto& c : shaping::utf8_chars(run["text"].get<std::string>())) {
        unicodes += fmt::format("{}U+{:04X}", unicodes.empty() ? "" : ",", static_cast<std::uint32_t>(c.code_point));
    }
    std::vector<std::string> argv = {"/usr/bin/hb-shape", "--output-format=json", "--no-glyph-names",
                                     "--utf8-clusters", "--direction=" + run["direction"].get<std::string>(),
                                     "--script=" + run["script"].get<std::string>(), "--unicodes=" + unicodes, font};
    if (!features.empty()) argv.push_back("--features=" + features);
    auto r = test::run_process(argv, {{"LC_ALL", "C"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Json out = Json::array();
    for (const auto& g : Json::parse(r.out)) {
        out.push_back({{"gid", g["g"]}, {"cluster", g["cl"]}, {"xAdvance", g["ax"]}, {"yAdvance", g["ay"]},
                       {"xOffset", g["dx"]}, {"yOffset", g["dy"]}});
    }
    return out;
}

TEST(ShapeText, EveryRunMatchesTheCommandLineShaper) {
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
        auto bytes = index::read_file_bytes(c.font);
        ASSERT_TRUE(bytes.ok()) << c.font;
        for (const std::string features : {"", "liga=0"}) {
            std::vector<hb_feature_t> list;
            if (!features.empty()) list.push_back(shaping::whole_run_feature(HB_TAG('l', 'i', 'g', 'a'), 0));
            auto result = shape_text(*bytes, 0, c.text, list);
            ASSERT_TRUE(result.ok()) << c.font;
            for (const auto& run : (*result)["runs"]) {
                Json ours = Json::array();
                for (const auto& g : run["glyphs"]) {
                    ours.push_back({{"gid", g["gid"]}, {"cluster", g["cluster"]}, {"xAdvance", g["xAdvance"]},
                                    {"yAdvance", g["yAdvance"]}, {"xOffset", g["xOffset"]}, {"yOffset", g["yOffset"]}});
                }
                EXPECT_EQ(ours, reference_glyphs(c.font, run, features))
                    << c.font << " run " << run["text"] << " features " << features;
            }
        }
    }
}

TEST(ShapeText, RightToLeftGlyphsFollowTheirOwnClusters) {
    auto bytes = index::read_file_bytes(kNotoHebrew);
    ASSERT_TRUE(bytes.ok());
    auto result = shape_text(*bytes, 0, "אבג", {});
    ASSERT_TRUE(result.ok());
    const auto& glyphs = (*result)["runs"][0]["glyphs"];
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0]["cluster"], 4);
    EXPECT_EQ(glyphs[0]["sourceCodepoint"], 0x05D2);
    EXPECT_EQ(glyphs[2]["sourceCodepoint"], 0x05D0);
    EXPECT_EQ(glyphs[2]["naiveGid"], glyphs[2]["gid"]);
}

TEST(ShapeText, AGlyphIsNominalWhenItIsTheCmapGlyphOfAnyCharacterOfItsCluster) {
    struct Case {
        const std::string& font;
        std::string text;
        std::size_t glyphs, substituted;
    };
    const Case cases[] = {
        // Points share their letter's cluster: each is its own character's glyph.
        {kDejaVu, "שָׁלוֹם", 7, 0},
        {kNotoHebrew, "שָׁלוֹם", 7, 0},
        // Joined Arabic forms are other glyphs than the letters' own.
        {kNotoArabic, "سلام", 4, 4},
        // The ligature stands for two characters and is neither's glyph.
        {kDejaVu, "fi", 1, 1},
        {kDejaVu, "abc", 3, 0},
    };
    for (const auto& c : cases) {
        auto bytes = index::read_file_bytes(c.font);
        ASSERT_TRUE(bytes.ok());
        auto result = shape_text(*bytes, 0, c.text, {});
        ASSERT_TRUE(result.ok());
        const auto& glyphs = (*result)["runs"][0]["glyphs"];
        EXPECT_EQ(glyphs.size(), c.glyphs) << c.text;
        std::size_t substituted = 0;
        for (const auto& g : glyphs) {
            EXPECT_FALSE(g["naiveGid"].is_null()) << c.text;
            if (g["naiveGid"] != g["gid"]) ++substituted;
        }
        EXPECT_EQ(substituted, c.substituted) << c.font << " " << c.text;
    }
}

}  // namespace
}  // namespace zelk::commands::fonts
