/*
 * Files a face under one category by trying the evidence in a fixed order: equal advances,
 * handwriting, decoration, serifs, then display words in the name. The first test that answers
 * wins. The serif and monospace flags are worked out beforehand and kept apart from the category,
 * so a monospaced face with serifs carries both flags.
 */
#include "index/face_category.h"

#include <algorithm>
#include <array>
#include <string>

namespace zelk::index {

namespace {

constexpr std::uint8_t kPanoseHandWritten = 3;
constexpr std::uint8_t kPanoseDecorative = 4;
constexpr std::uint8_t kPanosePictorial = 5;
constexpr std::uint8_t kPanoseLatinText = 2;
constexpr std::uint8_t kPanoseMonospaced = 9;
constexpr std::uint8_t kClassOrnamental = 9;
constexpr std::uint8_t kClassScript = 10;
constexpr std::uint8_t kClassSymbolic = 12;

// The words in these lists must be lower case, since says_word() lowers the text but not the list.
constexpr std::array<std::string_view, 10> kHandWords = {
    "script", "hand", "handwriting", "handwritten", "brush", "calligraphy", "calligraphic", "chancery", "cursive",
    "handlettering"};
constexpr std::array<std::string_view, 7> kDecorativeWords = {"decorative", "ornament", "ornaments", "dingbat",
                                                              "dingbats",   "fleurons", "fleuron"};
constexpr std::array<std::string_view, 3> kDisplayWords = {"display", "poster", "titling"};

// Whether the text holds one of the words, compared without case; a word is a run of ASCII letters.
template <std::size_t N>
bool says_word(std::string_view text, const std::array<std::string_view, N>& words) {
    // Whole words are compared: "Brush-Script" yields "brush" and "script", while "Handel" does
    // not match "hand".
    std::string word;
    auto matches = [&] { return std::find(words.begin(), words.end(), word) != words.end(); };
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            // Setting bit 0x20 lowers an ASCII letter: 'B' (0x42) becomes 'b' (0x62).
            word.push_back(static_cast<char>(c | 0x20));
            continue;
        }
        if (matches()) return true;
        word.clear();
    }
    // The last word has no separator after it, so it is tested here.
    return matches();
}

bool monospaced(const CategoryEvidence& e) {
    // Measured advances settle the question both ways: a false here overrules a fixed-pitch flag.
    if (e.equal_advances) return *e.equal_advances;
    return e.fixed_pitch_flag || (e.panose_family == kPanoseLatinText && e.panose_proportion == kPanoseMonospaced);
}

bool handwritten(const CategoryEvidence& e) {
    // An empty optional never equals a plain number, so a face without PANOSE data is simply not
    // matched by that test.
    return e.panose_family == kPanoseHandWritten || e.serif.family_class == kClassScript ||
           says_word(e.serif.family_names, kHandWords) || (e.slanted && e.swash_capitals);
}

bool decorative(const CategoryEvidence& e) {
    return e.panose_family == kPanoseDecorative || e.panose_family == kPanosePictorial ||
           e.serif.family_class == kClassOrnamental || e.serif.family_class == kClassSymbolic ||
           says_word(e.serif.family_names, kDecorativeWords);
}

}  // namespace

FaceCategory face_category(const CategoryEvidence& e) {
    FaceCategory out;
    auto serifs = serif_verdict(e.serif);
    out.is_serif = serifs.value_or(false);
    out.is_mono = monospaced(e);
    if (out.is_mono) {
        out.category = db::FontCategory::Monospace;
    } else if (handwritten(e)) {
        out.category = db::FontCategory::Handwriting;
    } else if (decorative(e)) {
        out.category = db::FontCategory::Display;
    } else if (serifs) {
        // Only an empty verdict lets the display words below count; a face judged serif stays
        // serif even with "display" in its name.
        out.category = *serifs ? db::FontCategory::Serif : db::FontCategory::SansSerif;
    } else if (says_word(e.serif.family_names, kDisplayWords)) {
        out.category = db::FontCategory::Display;
    }
    return out;
}

}  // namespace zelk::index
