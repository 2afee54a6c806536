/*
 * Sorts a font's code points into writing systems with ICU. Both public functions share one letter
 * filter and one naming step, so a count from letters_of_script agrees with the one script_support
 * holds against its threshold. Neither removes duplicates: a code point listed twice counts twice.
 */
#include "index/script_letters.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <map>

namespace zelk::index {

namespace {

struct NamedScript {
    UScriptCode code;
    std::string_view word;
};

// The words the product has always shown, in their fixed order; kana, Hangul and Bopomofo are
// filed with Han as one East Asian word.
constexpr std::array<NamedScript, 11> kFixedWords = {{
    {USCRIPT_LATIN, "latin"},
    {USCRIPT_GREEK, "greek"},
    {USCRIPT_CYRILLIC, "cyrillic"},
    {USCRIPT_HEBREW, "hebrew"},
    {USCRIPT_ARABIC, "arabic"},
    {USCRIPT_DEVANAGARI, "devanagari"},
    {USCRIPT_HAN, "cjk"},
    {USCRIPT_HIRAGANA, "cjk"},
    {USCRIPT_KATAKANA, "cjk"},
    {USCRIPT_HANGUL, "cjk"},
    {USCRIPT_BOPOMOFO, "cjk"},
}};

bool is_letter(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0; }

// Scripts outside the table take ICU's long name, so Old_Italic becomes old-italic. A null name
// gives an empty word, which script_support drops.
std::string word_of(UScriptCode code) {
    for (const auto& fixed : kFixedWords) {
        if (fixed.code == code) return std::string(fixed.word);
    }
    const char* name = uscript_getName(code);
    std::string word = name ? name : "";
    for (char& c : word) c = c == '_' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
    return word;
}

// Scripts of the letters among the code points; Common and Inherited never appear.
template <typename Visit>
void for_each_letter_script(std::span<const std::uint32_t> code_points, Visit visit) {
    for (std::uint32_t cp : code_points) {
        // Past the last Unicode code point; skipping here also keeps the cast to the signed
        // UChar32 in range.
        if (cp > 0x10FFFF) continue;
        auto c = static_cast<UChar32>(cp);
        if (!is_letter(c)) continue;
        UErrorCode status = U_ZERO_ERROR;
        UScriptCode script = uscript_getScript(c, &status);
        if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED ||
            script == USCRIPT_UNKNOWN) {
            continue;
        }
        visit(script);
    }
}

// The first matching row gives the rank, so cjk is 6; a word not in the table gets 11 and sorts
// after all fixed ones.
std::size_t fixed_rank(std::string_view word) {
    std::size_t rank = 0;
    for (const auto& fixed : kFixedWords) {
        if (fixed.word == word) return rank;
        ++rank;
    }
    return kFixedWords.size();
}

}  // namespace

std::size_t letters_of_script(std::span<const std::uint32_t> code_points, std::string_view word) {
    std::size_t count = 0;
    for_each_letter_script(code_points, [&](UScriptCode script) {
        if (word_of(script) == word) ++count;
    });
    return count;
}

std::vector<std::string> script_support(std::span<const std::uint32_t> code_points) {
    std::map<UScriptCode, std::size_t> by_script;
    for_each_letter_script(code_points, [&](UScriptCode script) { ++by_script[script]; });
    // Adding up by word before the threshold lets related scripts pass together: 5 Hiragana and 4
    // Katakana letters make 9 for cjk, though neither reaches 8 alone.
    std::map<std::string, std::size_t> by_word;
    for (const auto& [script, letters] : by_script) by_word[word_of(script)] += letters;
    std::vector<std::string> words;
    for (const auto& [word, letters] : by_word) {
        if (letters >= kMinScriptLetters && !word.empty()) words.push_back(word);
    }
    // The words arrive in alphabetical order from the map, and those outside the table all tie on
    // rank; only a stable sort keeps them alphabetical.
    std::stable_sort(words.begin(), words.end(),
                     [](const std::string& a, const std::string& b) { return fixed_rank(a) < fixed_rank(b); });
    return words;
}

}  // namespace zelk::index
