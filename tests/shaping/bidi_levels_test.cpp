#include "shaping/bidi_levels.h"

#include <fribidi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>

namespace zelk::shaping {
namespace {

const char* kUnicodeData = "/usr/share/unicode/UnicodeData.txt";
const char* kBidiCharacterTest = "/usr/share/unicode/BidiCharacterTest.txt";

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, sep);) out.push_back(part);
    return out;
}

// Bidi class of every listed code point; ranges are given by their First and Last rows.
std::unordered_map<char32_t, std::string> ucd_bidi_classes() {
    std::unordered_map<char32_t, std::string> classes;
    std::ifstream in(kUnicodeData);
    char32_t range_start = 0;
    for (std::string line; std::getline(in, line);) {
        auto f = split(line, ';');
        if (f.size() < 5) continue;
        auto cp = static_cast<char32_t>(std::stoul(f[0], nullptr, 16));
        if (f[1].ends_with("First>")) {
            range_start = cp;
            continue;
        }
        char32_t from = f[1].ends_with("Last>") ? range_start : cp;
        for (char32_t c = from; c <= cp; ++c) classes[c] = f[4];
    }
    return classes;
}

bool is_isolate_or_white(const std::string& cls) {
    return cls == "WS" || cls == "LRI" || cls == "RLI" || cls == "FSI" || cls == "PDI";
}

// Positions rule L1 resets: S, B, and whitespace and isolates (removed characters between them
// included) before one of those or at the end.
std::vector<bool> reset_by_l1(const std::vector<std::string>& cls, const std::vector<bool>& removed) {
    std::vector<bool> reset(cls.size(), false);
    bool trailing = true;
    for (std::size_t i = cls.size(); i-- > 0;) {
        if (cls[i] == "S" || cls[i] == "B") {
            reset[i] = true;
            trailing = true;
        } else if (trailing && (is_isolate_or_white(cls[i]) || removed[i])) {
            reset[i] = true;
        } else {
            trailing = false;
        }
    }
    return reset;
}

TEST(BidiLevels, AgreesWithTheUnicodeTestFileWhereLineRulesPlayNoPart) {
    auto classes = ucd_bidi_classes();
    ASSERT_FALSE(classes.empty()) << kUnicodeData;
    std::ifstream in(kBidiCharacterTest);
    ASSERT_TRUE(in) << kBidiCharacterTest;
    std::size_t lines = 0, checked = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        auto f = split(line, ';');
        ASSERT_GE(f.size(), 4u) << line;
        std::vector<char32_t> text;
        std::vector<std::string> cls;
        for (const auto& hex : split(f[0], ' ')) {
            text.push_back(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
            cls.push_back(classes[text.back()]);
        }
        auto expected = split(f[3], ' ');
        ASSERT_EQ(expected.size(), text.size()) << line;
        std::vector<bool> removed;
        for (const auto& e : expected) removed.push_back(e == "x");
        auto base = f[1] == "0" ? BaseDirection::LeftToRight
                    : f[1] == "1" ? BaseDirection::RightToLeft
                                  : BaseDirection::FirstStrong;
        auto levels = bidi_paragraphs(text, base).levels;
        auto reset = reset_by_l1(cls, removed);
        ++lines;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (removed[i] || reset[i]) continue;
            ++checked;
            ASSERT_EQ(std::to_string(levels[i]), expected[i]) << "position " << i << " of " << line;
        }
    }
    EXPECT_GT(lines, 90000u);
    EXPECT_GT(checked, 500000u);
}

TEST(BidiParagraphs, EndsEachParagraphAfterItsSeparator) {
    struct Case {
        std::u32string text;
        std::vector<std::size_t> ends;
    };
    const Case cases[] = {
        {U"", {}},
        {U"abc", {3}},
        {U"ab\ncd", {3, 5}},
        {U"ab\r\n", {3, 4}},
        {U"\u2029", {1}},
        {U"\u05D0\u2029b\u001Cc\u0085", {2, 4, 6}},
    };
    for (const auto& c : cases) {
        auto bidi = bidi_paragraphs(std::span<const char32_t>(c.text.data(), c.text.size()));
        EXPECT_EQ(bidi.ends, c.ends) << c.text.size();
        EXPECT_EQ(bidi.levels.size(), c.text.size());
    }
}

// The resolver over the text as the data classes it (whitespace and segment separators handed
// over as ON, as the product does), in one call: the levels the product must keep however it
// shortens the resolver's work.
std::vector<std::uint8_t> resolver_levels(const std::u32string& text) {
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    const auto len = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiCharType> types(text.size());
    fribidi_get_bidi_types(chars, len, types.data());
    for (auto& t : types) {
        if (t == FRIBIDI_TYPE_WS || t == FRIBIDI_TYPE_SS) t = FRIBIDI_TYPE_ON;
    }
    std::vector<FriBidiBracketType> brackets(text.size());
    fribidi_get_bracket_types(chars, len, types.data(), brackets.data());
    std::vector<FriBidiLevel> levels(text.size());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    EXPECT_NE(fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data()), 0);
    return {levels.begin(), levels.end()};
}

// Random one-paragraph texts over a character of every class, words and spaces weighted up:
// texts without right-to-left characters, stretches of neutrals between strong characters and
// marks after them must come out exactly as the resolver alone leaves them. Characters the
// algorithm removes (X9) are not compared: the product gives some of them their neighbour's.
TEST(BidiParagraphs, ShortcutsLeaveEveryLevelAsTheResolverGivesIt) {
    const std::u32string alphabet[] = {
        U"a", U"a", U"a", U"\u05D0", U"\u0627", U"\u0627", U"\u0628", U"1", U"\u0661", U"+", U"$", U",",
        U"\u064E", U"\u0300", U" ", U" ", U" ", U"\t", U"!", U"(", U")", U"[", U"]", U"\u00AD",
        U"\u202A", U"\u202B", U"\u202C", U"\u202D", U"\u202E", U"\u2066", U"\u2067", U"\u2068", U"\u2069",
    };
    std::mt19937 random(1);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1), length(1, 40), plain(0, 3);
    std::size_t compared = 0;
    for (int n = 0; n < 30'000; ++n) {
        std::u32string text;
        // A quarter of the texts keep to letters, digits, number separators, marks and spaces.
        const bool simple = plain(random) == 0;
        for (std::size_t k = length(random); k > 0; --k) {
            std::size_t i = pick(random);
            if (simple) i %= 15;
            text += alphabet[i];
        }
        const auto expected = resolver_levels(text);
        const auto levels = bidi_paragraphs(std::span<const char32_t>(text.data(), text.size())).levels;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (FRIBIDI_IS_EXPLICIT_OR_BN(fribidi_get_bidi_type(text[i]))) continue;
            ++compared;
            ASSERT_EQ(int(levels[i]), int(expected[i])) << "position " << i << " of text " << n;
        }
    }
    EXPECT_GT(compared, 200'000u);
}

}  // namespace
}  // namespace zelk::shaping
