#include "index/serif_style.h"

#include <gtest/gtest.h>

namespace zelk::index {
namespace {

TEST(SerifStyle, TheFirstWitnessWithAnAnswerDecides) {
    struct Case {
        const char* family;
        std::optional<std::uint8_t> panose;
        std::optional<std::uint8_t> family_class;
        const char* description;
        bool serif;
    };
    const Case cases[] = {
        // PANOSE serif style: Cove and the other serif styles have serifs, 11-13 do not.
        {"Zelk", 2, 0, "", true},
        {"Zelk", 3, 0, "", true},
        {"Zelk", 14, 0, "", true},
        {"Zelk", 11, 0, "", false},
        {"Zelk", 13, 0, "", false},
        // Any (0) and no fit (1) leave it to the family class.
        {"Zelk", 0, 1, "", true},
        {"Zelk", 1, 7, "", true},
        {"Zelk", 0, 8, "", false},
        {"Zelk", 0, 10, "", false},
        {"Zelk", 0, 0, "", false},
        // The family name outweighs both.
        {"Zelk Serif", 11, 8, "", true},
        {"Zelk Sans", 2, 1, "", false},
        {"Zelk Sans Serif", 0, 0, "", false},
        {"Zelk Sans-Serif Display", 0, 0, "", false},
        {"ZELK SLAB", 0, 0, "", true},
        {"Zelk Naskh Arabic", 11, 0, "", true},
        {"Zelk Kufi Arabic", 0, 0, "", false},
        {"Zelk Mincho", std::nullopt, std::nullopt, "", true},
        {"Zelkserif", 0, 0, "", false},  // a word, not part of one
        {"Zelk Serif Zelk Sans", 2, 0, "", true},  // both kinds: the name says nothing
        // The description comes last.
        {"Zelk", 0, 0, "A classical typeface in Naskh style for books.", true},
        {"Zelk", 0, 0, "A sans serif for screens.", false},
        {"Zelk", 0, 0, "A serif with a sans companion.", false},
        {"Zelk", 11, 0, "A serif for books.", false},
        // Without a usable OS/2 only the names speak.
        {"Zelk", std::nullopt, std::nullopt, "", false},
        {"Zelk Serif", std::nullopt, std::nullopt, "", true},
    };
    for (const auto& c : cases) {
        SerifEvidence e{c.family, c.panose, c.family_class, c.description};
        EXPECT_EQ(has_serifs(e), c.serif) << c.family << " / " << (c.panose ? int(*c.panose) : -1) << " / "
                                           << (c.family_class ? int(*c.family_class) : -1) << " / " << c.description;
    }
}

}  // namespace
}  // namespace zelk::index
