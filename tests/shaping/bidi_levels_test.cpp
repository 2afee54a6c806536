#include "shaping/bidi_levels.h"

#include <gtest/gtest.h>

#include <fstream>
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
        auto levels = bidi_levels(text, base);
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

}  // namespace
}  // namespace zelk::shaping
