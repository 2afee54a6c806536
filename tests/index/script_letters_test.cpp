#include "index/script_letters.h"

#include <gtest/gtest.h>

#include <numeric>

namespace zelk::index {
namespace {

using Cps = std::vector<std::uint32_t>;
using Words = std::vector<std::string>;

// `count` consecutive code points from `first`.
Cps run(std::uint32_t first, std::uint32_t count) {
    Cps out(count);
    std::iota(out.begin(), out.end(), first);
    return out;
}

Cps join(std::initializer_list<Cps> parts) {
    Cps out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Cps kAsciiLetters = join({run('A', 26), run('a', 26)});

TEST(ScriptLetters, ScriptsAreThoseOfEnoughMappedLetters) {
    struct Case {
        const char* what;
        Cps cps;
        Words words;
    };
    const Case cases[] = {
        {"ASCII letters", kAsciiLetters, {"latin"}},
        {"a BOM sits in an Arabic block but belongs to no script", join({kAsciiLetters, {0xFEFF}}), {"latin"}},
        {"the baht sign is Thai but not a letter", join({kAsciiLetters, {0x0E3F}}), {"latin"}},
        {"Arabic punctuation, digits and marks are no letters",
         join({kAsciiLetters, {0x060C, 0x061B, 0x061F, 0x0640}, run(0x0660, 10), run(0x064B, 8)}), {"latin"}},
        {"combining marks are inherited", run(0x0300, 0x70), {}},
        {"digits, punctuation and currency", join({run('0', 10), run(0x2010, 24), run(0x20A0, 32)}), {}},
        {"the stray Greek of a Mac Roman font", join({kAsciiLetters, {0x03A9, 0x03C0, 0x2126, 0x00B5}}), {"latin"}},
        {"seven letters are not enough", run(0x05D0, 7), {}},
        {"eight letters are", run(0x05D0, 8), {"hebrew"}},
        {"Arabic presentation forms are Arabic letters", run(0xFE8D, 8), {"arabic"}},
        {"Thai consonants", run(0x0E01, 44), {"thai"}},
        {"kana and Han fill one word together", join({run(0x3042, 4), run(0x4E00, 4)}), {"cjk"}},
        {"Hangul syllables", run(0xAC00, 100), {"cjk"}},
        {"fixed words first, then the others by name",
         join({run(0x10D0, 33), run(0x0E01, 10), run(0x0915, 30), run(0x0391, 17), kAsciiLetters, run(0x10300, 27)}),
         {"latin", "greek", "devanagari", "georgian", "old-italic", "thai"}},
        {"code points past Unicode are ignored", {0x110000, 0xFFFFFFFF}, {}},
        {"nothing mapped", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(script_support(c.cps), c.words) << c.what;
}

TEST(ScriptLetters, LettersOfOneScriptAreCounted) {
    Cps cps = join({kAsciiLetters, {0xFEFF, 0x060C, 0x0628, 0x0631, 0x064E}, run(0x3042, 3), run(0x4E00, 2)});
    EXPECT_EQ(letters_of_script(cps, "latin"), 52u);
    EXPECT_EQ(letters_of_script(cps, "arabic"), 2u);
    EXPECT_EQ(letters_of_script(cps, "cjk"), 5u);
    EXPECT_EQ(letters_of_script(cps, "greek"), 0u);
    EXPECT_EQ(letters_of_script(cps, "no such script"), 0u);
}

}  // namespace
}  // namespace zelk::index
