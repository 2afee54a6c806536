#include "index/serif_style.h"

#include <algorithm>
#include <array>
#include <string>

namespace zelk::index {
namespace {

enum class Says { Nothing, Serif, Sans };

// Naskh and Mincho are the text styles that other scripts file with serifs; Kufi and Gothic
// the ones filed with sans serifs.
constexpr std::array<std::string_view, 5> kSerifWords = {"serif", "slab", "antiqua", "naskh", "mincho"};
constexpr std::array<std::string_view, 6> kSansWords = {"sans", "sansserif", "grotesk", "grotesque", "gothic", "kufi"};

bool is_one_of(const std::string& word, const auto& words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Words of ASCII letters, compared without case. "Sans Serif" is one sans phrase; a text naming
// both kinds otherwise says nothing.
Says words_say(std::string_view text) {
    bool serif = false, sans = false, after_sans = false;
    std::string word;
    auto end_word = [&] {
        if (word.empty()) return;
        if (is_one_of(word, kSansWords)) {
            sans = after_sans = true;
        } else {
            if (is_one_of(word, kSerifWords) && !(after_sans && word == "serif")) serif = true;
            after_sans = false;
        }
        word.clear();
    };
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word.push_back(static_cast<char>(c | 0x20));
        } else {
            end_word();
        }
    }
    end_word();
    if (serif == sans) return Says::Nothing;
    return serif ? Says::Serif : Says::Sans;
}

// 0 (any) and 1 (no fit) say nothing; 11 to 13 are the sans styles; every other value, Cove (2)
// included, is a serif style.
Says panose_says(std::uint8_t serif_style) {
    if (serif_style <= 1) return Says::Nothing;
    if (serif_style >= 11 && serif_style <= 13) return Says::Sans;
    return Says::Serif;
}

// IBM classes 1-5 and 7 are serif families, 8 is the sans serif one; the rest say nothing.
Says family_class_says(std::uint8_t family_class) {
    switch (family_class) {
        case 1: case 2: case 3: case 4: case 5: case 7: return Says::Serif;
        case 8: return Says::Sans;
        default: return Says::Nothing;
    }
}

}  // namespace

std::optional<bool> serif_verdict(const SerifEvidence& evidence) {
    Says says = words_say(evidence.family_names);
    if (says == Says::Nothing && evidence.panose_serif_style) says = panose_says(*evidence.panose_serif_style);
    if (says == Says::Nothing && evidence.family_class) says = family_class_says(*evidence.family_class);
    if (says == Says::Nothing) says = words_say(evidence.description);
    if (says == Says::Nothing) return evidence.glyph_serifs;
    return says == Says::Serif;
}

bool has_serifs(const SerifEvidence& evidence) { return serif_verdict(evidence).value_or(false); }

}  // namespace zelk::index
