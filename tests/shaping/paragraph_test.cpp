/*
 * Cuts paragraphs of UTF-8 into runs of one direction and checks the text, script and direction of
 * every run. A table of texts goes through shape_paragraph, and runs_of turns the result into
 * plain values that can be compared and printed. Another test feeds malformed bytes and requires
 * the run texts to join back into the input. The last one decodes the text on its own and holds
 * the ranges of paragraph_runs, counted in code points, against the byte strings that
 * shape_paragraph returns.
 */
#include "shaping/paragraph.h"

#include "shaping/utf8_chars.h"

#include <gtest/gtest.h>

namespace zelk::shaping {
namespace {

struct RunView {
    std::string text;
    std::string script;
    char direction;  // 'L' or 'R'
    bool operator==(const RunView&) const = default;
};

// GoogleTest finds this operator through the namespace of RunView and uses it to print both sides
// of a failed comparison.
std::ostream& operator<<(std::ostream& os, const RunView& r) {
    return os << "{\"" << r.text << "\", " << r.script << ", " << r.direction << "}";
}

std::vector<RunView> runs_of(const std::string& text) {
    std::vector<RunView> out;
    for (const auto& r : shape_paragraph(text)) {
        // hb_tag_to_string writes four characters and no terminator, so the fifth, zeroed byte is
        // what ends the string.
        char tag[5] = {};
        hb_tag_to_string(hb_script_to_iso15924_tag(r.script), tag);
        out.push_back({r.text, tag, r.direction == HB_DIRECTION_RTL ? 'R' : 'L'});
    }
    return out;
}

TEST(ShapeParagraph, RunsByLevelAndScript) {
    struct Case {
        std::string text;
        std::vector<RunView> runs;
    };
    // A change of level cuts a run, while a change of script alone does not: "Hello Привет" stays
    // whole and takes the script of its first letters. Leading characters without a script take
    // the one that follows, as in "2024: ქართული", and text with none at all is Zyyy. Digits after
    // Hebrew sit on a higher, left-to-right level and so form their own run. Empty text still
    // gives one empty run.
    const Case cases[] = {
        {"Hello, world", {{"Hello, world", "Latn", 'L'}}},
        {"123", {{"123", "Zyyy", 'L'}}},
        {"abc אבג def", {{"abc ", "Latn", 'L'}, {"אבג", "Hebr", 'R'}, {" def", "Latn", 'L'}}},
        {"שלום 123", {{"שלום ", "Hebr", 'R'}, {"123", "Zyyy", 'L'}}},
        {"élan", {{"élan", "Latn", 'L'}}},
        {"é", {{"é", "Latn", 'L'}}},
        {"Hello Привет", {{"Hello Привет", "Latn", 'L'}}},
        {"Привет hello", {{"Привет hello", "Cyrl", 'L'}}},
        {"かな", {{"かな", "Hani", 'L'}}},
        {"한국", {{"한국", "Hang", 'L'}}},
        {"\u1100\u1161", {{"\u1100\u1161", "Hang", 'L'}}},
        {"\u1F00", {{"\u1F00", "Grek", 'L'}}},
        {"ab\ncd", {{"ab\n", "Latn", 'L'}, {"cd", "Latn", 'L'}}},
        {"a\r\nb", {{"a\r", "Latn", 'L'}, {"\n", "Zyyy", 'L'}, {"b", "Latn", 'L'}}},
        {"éé אב", {{"éé ", "Latn", 'L'}, {"אב", "Hebr", 'R'}}},
        {"", {{"", "Zyyy", 'L'}}},
        {"ab אבג\tאבג", {{"ab ", "Latn", 'L'}, {"אבג\tאבג", "Hebr", 'R'}}},
        {"ab אבג \tאבג", {{"ab ", "Latn", 'L'}, {"אבג \tאבג", "Hebr", 'R'}}},
        {"abc \u202Bdef\u202C", {{"abc \u202B", "Latn", 'L'}, {"def\u202C", "Latn", 'L'}}},
        {"אבג ", {{"אבג ", "Hebr", 'R'}}},
        {"ab\u2029אב", {{"ab\u2029", "Latn", 'L'}, {"אב", "Hebr", 'R'}}},
        {"سلام", {{"سلام", "Arab", 'R'}}},
        {"नमस्ते", {{"नमस्ते", "Deva", 'L'}}},
        {"αβ", {{"αβ", "Grek", 'L'}}},
        {"\uFEFC", {{"\uFEFC", "Arab", 'R'}}},
        {"漢字かな", {{"漢字かな", "Hani", 'L'}}},
        {"カナ漢字", {{"カナ漢字", "Hani", 'L'}}},
        {"১২ বাংলা", {{"১২ বাংলা", "Beng", 'L'}}},
        {"(தமிழ்)", {{"(தமிழ்)", "Taml", 'L'}}},
        {"ภาษาไทย", {{"ภาษาไทย", "Thai", 'L'}}},
        {"ភាសាខ្មែរ", {{"ភាសាខ្មែរ", "Khmr", 'L'}}},
        {"ᠮᠣᠩᠭᠣᠯ", {{"ᠮᠣᠩᠭᠣᠯ", "Mong", 'L'}}},
        {"ܣܘܪܝܝܐ", {{"ܣܘܪܝܝܐ", "Syrc", 'R'}}},
        {"ߒߞߏ", {{"ߒߞߏ", "Nkoo", 'R'}}},
        {"\U0001E900\U0001E922", {{"\U0001E900\U0001E922", "Adlm", 'R'}}},
        {"\u0301\u0300abc", {{"\u0301\u0300abc", "Latn", 'L'}}},
        {"\u0301", {{"\u0301", "Zyyy", 'L'}}},
        {"\U0010FFFD", {{"\U0010FFFD", "Zyyy", 'L'}}},
        {"2024: ქართული", {{"2024: ქართული", "Geor", 'L'}}},
    };
    for (const auto& c : cases) EXPECT_EQ(runs_of(c.text), c.runs) << c.text;
}

TEST(ShapeParagraph, InvalidUtf8StillGivesRunsCoveringEveryByte) {
    // 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte sequence that the end of the text cuts
    // short.
    std::string text = "a\xFF\xC3";
    std::string joined;
    for (const auto& r : shape_paragraph(text)) joined += r.text;
    EXPECT_EQ(joined, text);
}

// The ranges shape_text cuts by are the runs themselves: contiguous, covering every character,
// each the bytes, script and direction of the run shape_paragraph gives.
TEST(ShapeParagraph, RunRangesAreTheRunsOverTheDecodedText) {
    const std::string texts[] = {
        "abc אבג def",  "a\r\nb",        "ab\u2029אב",           "bad \xFF\xC3 bytes \xE2\x82 אב\xF0",
        "\U0001E900\U0001E922 x", "abc \u202Bdef\u202C", "سلام 123 (abc) مرحبا", "",
    };
    for (const auto& text : texts) {
        const auto decoded = decode_text(text);
        const auto ranges = paragraph_runs(decoded.code_points);
        const auto runs = shape_paragraph(text);
        // The two functions differ here: paragraph_runs gives no range for empty text,
        // shape_paragraph gives one empty run, so the counts below would not match.
        if (text.empty()) {
            EXPECT_TRUE(ranges.empty());
            continue;
        }
        ASSERT_EQ(ranges.size(), runs.size()) << text;
        // Holds the index at which the next range has to start. Together with the check after the
        // loop it rules out gaps, overlaps and a missing tail.
        std::size_t next = 0;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const auto& r = ranges[i];
            EXPECT_EQ(r.first, next) << text;
            EXPECT_LT(r.first, r.end) << text;
            next = r.end;
            const std::size_t begin = decoded.offsets[r.first];
            // The offsets hold one byte position per code point and none for the end of the text,
            // so the last range needs the text size instead. In "abc אבג def" the Hebrew range is
            // 4 to 7, its offsets are 4 and 10, and the run is 6 bytes long.
            const std::size_t end = r.end == decoded.offsets.size() ? text.size() : decoded.offsets[r.end];
            EXPECT_EQ(text.substr(begin, end - begin), runs[i].text) << text;
            EXPECT_EQ(r.script, runs[i].script) << text;
            EXPECT_EQ(r.direction, runs[i].direction) << text;
        }
        EXPECT_EQ(next, decoded.code_points.size()) << text;
    }
}

}  // namespace
}  // namespace zelk::shaping
