/*
 * Checks shape_text against independent answers: the hb-shape program, the shaping engine called
 * directly, and glyph facts written out by hand. Replies are parsed and their runs shaped again
 * one at a time with the run's own text, so a wrong cut, script, direction or cluster shows as a
 * difference in glyphs. To compare, both sides are reduced to the same six fields: glyph id,
 * cluster, advances and offsets. The last test covers the length limit, which counts characters.
 */
#include "commands/shape_text.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>

#include "base/json.h"
#include "index/font_file.h"
#include "shaping/shape_run.h"
#include "shaping/utf8_chars.h"
#include "support/process.h"

namespace zelk::commands::fonts {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kNotoHebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";
const std::string kNotoArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
// A directory, unlike the constants above; the script cases append a file name to it.
const std::string kNoto = "/usr/share/fonts/truetype/noto/";

// The command-line shaper's glyphs for one run, keyed as shape_text writes them.
Json reference_glyphs(const std::string& font, const Json& run, const std::string& features) {
    // The text is passed as code points, so it goes through our own decoder first: "fi" becomes
    // U+0066,U+0069. Four hex digits are the minimum, and longer values such as U+1E900 keep all
    // of theirs.
    std::string unicodes;
    for (const char32_t c : shaping::decode_text(run["text"].get<std::string>()).code_points) {
        unicodes += fmt::format("{}U+{:04X}", unicodes.empty() ? "" : ",", static_cast<std::uint32_t>(c));
    }
    // Direction and script come from the run under test, so this checks the shaping and not the
    // choice of either. Without glyph names the "g" field is a number that can be compared with
    // gid, and UTF-8 clusters are byte offsets, the unit shape_text reports.
    std::vector<std::string> argv = {"/usr/bin/hb-shape", "--output-format=json", "--no-glyph-names",
                                     "--utf8-clusters", "--direction=" + run["direction"].get<std::string>(),
                                     "--script=" + run["script"].get<std::string>(), "--unicodes=" + unicodes, font};
    if (!features.empty()) argv.push_back("--features=" + features);
    auto r = test::run_process(argv, {{"LC_ALL", "C"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Json out = Json::array();
    for (const auto& g : Json::parse(r.out)) {
        // Keys are listed in the same order as in the lists built from our replies, so the two
        // arrays can be compared directly.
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
        // The text form goes to hb-shape and the list built from it goes to shape_text; both must
        // describe the same setting.
        for (const std::string features : {"", "liga=0"}) {
            std::vector<hb_feature_t> list;
            if (!features.empty()) list.push_back(shaping::whole_run_feature(HB_TAG('l', 'i', 'g', 'a'), 0));
            auto result = shape_text(*bytes, 0, c.text, list);
            ASSERT_TRUE(result.ok()) << c.font;
            for (const auto& run : Json::parse(*result)["runs"]) {
                Json ours = Json::array();
                for (const auto& g : run["glyphs"]) {
                    ours.push_back({{"gid", g["gid"]}, {"cluster", g["cluster"]}, {"xAdvance", g["xAdvance"]},
                                    {"yAdvance", g["yAdvance"]}, {"xOffset", g["xOffset"]}, {"yOffset", g["yOffset"]}});
                }
                // The reference sees only this run's text, so a match also means that clusters
                // count from the start of the run and not of the whole text.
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
    const auto reply = Json::parse(*result);
    // Glyphs come in visual order, left to right, so the last letter is first. Each Hebrew letter
    // takes two bytes: alef is at 0, bet at 2 and gimel at 4, which makes glyphs[0] gimel (U+05D2)
    // with cluster 4.
    const auto& glyphs = reply["runs"][0]["glyphs"];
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
        // The glyph count, and how many of those glyphs differ from their naiveGid.
        std::size_t glyphs, substituted;
    };
    const Case cases[] = {
        // Points share their letter's cluster: each is its own character's glyph.
        {kDejaVu, "שָׁלוֹם", 7, 0},
        {kNotoHebrew, "שָׁלוֹם", 7, 0},
        // Joined Arabic forms are other glyphs than the letters' own: the initial seen and the
        // lam-alef ligature; the meem after an alef stands alone in its own form.
        {kNotoArabic, "سلام", 3, 2},
        // The ligature stands for two characters and is neither's glyph.
        {kDejaVu, "fi", 1, 1},
        {kDejaVu, "abc", 3, 0},
    };
    for (const auto& c : cases) {
        auto bytes = index::read_file_bytes(c.font);
        ASSERT_TRUE(bytes.ok());
        auto result = shape_text(*bytes, 0, c.text, {});
        ASSERT_TRUE(result.ok());
        const auto reply = Json::parse(*result);
        const auto& glyphs = reply["runs"][0]["glyphs"];
        EXPECT_EQ(glyphs.size(), c.glyphs) << c.text;
        std::size_t substituted = 0;
        for (const auto& g : glyphs) {
            // Without this, a null naiveGid would differ from gid and be counted as a
            // substitution.
            EXPECT_FALSE(g["naiveGid"].is_null()) << c.text;
            if (g["naiveGid"] != g["gid"]) ++substituted;
        }
        EXPECT_EQ(substituted, c.substituted) << c.font << " " << c.text;
    }
}

// One run shaped in process by the engine alone, its script and direction as given or, when
// invalid, guessed by the engine from the text.
struct EngineRun {
    // The four-letter script tag the engine ended up with, in the form shape_text writes.
    std::string script;
    Json glyphs = Json::array();
};

EngineRun engine_shape(const std::string& font, const std::string& text, hb_script_t script,
                       hb_direction_t direction) {
    // Each object is built from the one before and released in reverse order, so the buffer and
    // font go before the face and the blob.
    std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob(hb_blob_create_from_file(font.c_str()),
                                                                &hb_blob_destroy);
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face(hb_face_create(blob.get(), 0), &hb_face_destroy);
    std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> hb_font(hb_font_create(face.get()), &hb_font_destroy);
    std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), &hb_buffer_destroy);
    hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_script(buffer.get(), script);
    hb_buffer_set_direction(buffer.get(), direction);
    // Fills in only what is still unset, so it must follow the two setters: a given script or
    // direction is kept, an invalid one is guessed. The script comes from the first character that
    // has a specific one, so "123 ภาษาไทย" gives Thai despite the digits.
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(hb_font.get(), buffer.get(), nullptr, 0);
    EngineRun out;
    // Four letters and the terminating zero, which hb_tag_to_string does not write.
    char tag[5] = {};
    hb_tag_to_string(hb_script_to_iso15924_tag(hb_buffer_get_script(buffer.get())), tag);
    out.script = tag;
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    for (unsigned i = 0; i < count; ++i) {
        out.glyphs.push_back({{"gid", infos[i].codepoint}, {"cluster", infos[i].cluster},
                              {"xAdvance", positions[i].x_advance}, {"yAdvance", positions[i].y_advance},
                              {"xOffset", positions[i].x_offset}, {"yOffset", positions[i].y_offset}});
    }
    return out;
}

// Drops the fields engine_shape does not produce, such as sourceCodepoint and naiveGid, so that
// whole arrays can be compared.
Json position_fields(const Json& glyphs) {
    Json out = Json::array();
    for (const auto& g : glyphs) {
        out.push_back({{"gid", g["gid"]}, {"cluster", g["cluster"]}, {"xAdvance", g["xAdvance"]},
                       {"yAdvance", g["yAdvance"]}, {"xOffset", g["xOffset"]}, {"yOffset", g["yOffset"]}});
    }
    return out;
}

// Scripts outside any short list: every run agrees with the engine left to pick the script, and
// shaping the same run as Common would have come out different.
TEST(ShapeText, RunsOfAnyScriptAgreeWithTheEngineGuessingTheScript) {
    const struct {
        const char* font;
        std::string text;
        std::vector<std::string> scripts;  // of the runs, in order
    } cases[] = {
        {"NotoSansBengali-Regular.ttf", "১২৩ কিছু বাংলা লেখা, ক্ষমা", {"Beng"}},
        {"NotoSansThai-Regular.ttf", "123 ภาษาไทย ที่นี่", {"Thai"}},
        {"NotoSansKhmer-Regular.ttf", "«ភាសាខ្មែរ» ស្រី", {"Khmr"}},
        {"NotoSansMongolian-Regular.ttf", "ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ", {"Mong"}},
        {"NotoSansAdlam-Regular.ttf", "\U0001E900\U0001E923\U0001E924\U0001E922\U0001E925 "
                                      "\U0001E906\U0001E935\U0001E924\U0001E922\U0001E92A", {"Adlm"}},
        {"NotoSansTamil-Regular.ttf", "(தமிழ் நாடு) கொ", {"Taml"}},
        {"NotoSansSyriac-Regular.ttf", "ܠܫܢܐ ܣܘܪܝܝܐ", {"Syrc"}},
        {"NotoSansNKo-Regular.ttf", "ߒߞߏ ߞߊ߲ߜߍ", {"Nkoo"}},
        {"NotoSansBengali-Regular.ttf", "abc বাংলা", {"Latn"}},
    };
    for (const auto& c : cases) {
        const std::string font = kNoto + c.font;
        auto bytes = index::read_file_bytes(font);
        ASSERT_TRUE(bytes.ok()) << font;
        auto result = shape_text(*bytes, 0, c.text, {});
        ASSERT_TRUE(result.ok()) << font;
        const auto runs = Json::parse(*result)["runs"];
        // Must stop the test on a mismatch, because the loop below indexes scripts by run number.
        ASSERT_EQ(runs.size(), c.scripts.size()) << c.text;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto& run = runs[i];
            EXPECT_EQ(run["script"], c.scripts[i]) << c.text;
            // The Common run is given the real direction. Left to guess, the engine would shape
            // Common left to right, and for Adlam, Syriac or NKo the glyphs would differ for that
            // reason alone, proving nothing about the script.
            const auto direction = run["direction"] == "rtl" ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
            const auto guessed = engine_shape(font, run["text"], HB_SCRIPT_INVALID, HB_DIRECTION_INVALID);
            EXPECT_EQ(guessed.script, run["script"]) << c.text;
            EXPECT_EQ(position_fields(run["glyphs"]), guessed.glyphs) << c.font << " " << c.text;
            // Guards the case itself: if Common gave the same glyphs, a wrong script would go
            // unnoticed above. Latin runs are exempt from this.
            if (c.scripts[i] != "Latn") {
                EXPECT_NE(engine_shape(font, run["text"], HB_SCRIPT_COMMON, direction).glyphs, guessed.glyphs)
                    << c.font << ": shaped as Common it would look the same, so this case shows nothing";
            }
        }
    }
}

TEST(ShapeText, TextLongerThanTheLimitIsRefusedNamingIt) {
    auto bytes = index::read_file_bytes(kDejaVu);
    ASSERT_TRUE(bytes.ok());
    // The limit itself is accepted and one more is refused. The last text has 65,537 characters in
    // 65,540 bytes; its final letter counts once, though it takes four bytes in UTF-8 and two
    // units in UTF-16.
    const struct {
        std::string text;
        bool refused;
    } cases[] = {
        {std::string(kMaxShapeCharacters, 'a'), false},
        {std::string(kMaxShapeCharacters + 1, 'a'), true},
        // Characters, not bytes: 65,536 two-byte letters are within the limit.
        {[] {
             std::string t;
             for (std::size_t i = 0; i < kMaxShapeCharacters; ++i) t += "é";
             return t;
         }(),
         false},
        {std::string(kMaxShapeCharacters, 'a') + "\U0001E900", true},
    };
    for (const auto& c : cases) {
        auto result = shape_text(*bytes, 0, c.text, {});
        EXPECT_EQ(!result.ok(), c.refused) << c.text.size() << " bytes";
        if (!result.ok()) {
            // Both refused texts are one character over, so one message with 65537 fits them.
            EXPECT_EQ(result.error().display(),
                      fmt::format("text is too long to shape: {} characters, the limit is 65536", kMaxShapeCharacters + 1));
        } else {
            // Accepted text must be shaped in full: a single run with one glyph for each letter,
            // nothing cut off.
            EXPECT_EQ(Json::parse(*result)["runs"][0]["glyphs"].size(), kMaxShapeCharacters);
        }
    }
}

}  // namespace
}  // namespace zelk::commands::fonts
