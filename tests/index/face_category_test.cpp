/*
 * Checks how the evidence about one face is weighed into a single category. Each case starts from
 * evidence that holds only a family name and changes just the signals under test, so the outcome
 * can be traced to them. The table covers single signals and the conflicts between them, while the
 * last test shows that the serif and mono flags carry facts the one category cannot.
 */
#include "index/face_category.h"

#include <gtest/gtest.h>

namespace zelk::index {
namespace {

using C = db::FontCategory;

struct Case {
    const char* what;
    CategoryEvidence evidence;
    C category;
};

// All other evidence stays as default construction leaves it, which for a neutral name such as
// "Zelk" ends in sans serif.
CategoryEvidence named(const char* family) {
    CategoryEvidence e;
    e.serif.family_names = family;
    return e;
}

// Takes the evidence by value, so the change touches a copy. The auto parameter accepts a
// different lambda type in each row.
CategoryEvidence with(CategoryEvidence e, auto change) {
    change(e);
    return e;
}

TEST(FaceCategory, EverySignalIsHeardBeforeSansSerif) {
    // equal_advances has three states: unset lets the fixed pitch flag speak, while false silences
    // it. A PANOSE proportion of 9 means monospaced under family 2 but not under family 3.
    // "Display" in a name is the weakest hint: drawn serifs or the word "Sans" beside it decide
    // instead.
    const Case cases[] = {
        {"nothing says anything", named("Zelk"), C::SansSerif},
        // Monospace: the advances decide; the flags only when the letters are missing.
        {"equal advances", with(named("Zelk"), [](auto& e) { e.equal_advances = true; }), C::Monospace},
        {"unequal advances outweigh the flag",
         with(named("Zelk Mono"), [](auto& e) { e.equal_advances = false, e.fixed_pitch_flag = true; }), C::SansSerif},
        {"isFixedPitch without letters", with(named("Zelk"), [](auto& e) { e.fixed_pitch_flag = true; }), C::Monospace},
        {"PANOSE monospaced proportion",
         with(named("Zelk"), [](auto& e) { e.panose_family = 2, e.panose_proportion = 9; }), C::Monospace},
        {"proportion 9 of another PANOSE kind",
         with(named("Zelk"), [](auto& e) { e.panose_family = 3, e.panose_proportion = 9; }), C::Handwriting},
        // Handwriting.
        {"PANOSE hand written", with(named("Zelk"), [](auto& e) { e.panose_family = 3; }), C::Handwriting},
        {"script family class", with(named("Zelk"), [](auto& e) { e.serif.family_class = 10; }), C::Handwriting},
        {"a Script name", named("Zelk Script"), C::Handwriting},
        {"a Hand name", named("Zelk Hand"), C::Handwriting},
        {"a Chancery name", named("ZELK CHANCERY"), C::Handwriting},
        {"a word inside another is no word", named("Inscriptional Zelk"), C::SansSerif},
        {"slanted with flourished capitals",
         with(named("Zelk"), [](auto& e) { e.slanted = true, e.swash_capitals = true; }), C::Handwriting},
        {"flourished capitals upright",
         with(named("Zelk"), [](auto& e) { e.swash_capitals = true; }), C::SansSerif},
        {"an italic without them",
         with(named("Zelk"), [](auto& e) { e.slanted = true, e.serif.glyph_serifs = true; }), C::Serif},
        // Display.
        {"PANOSE decorative", with(named("Zelk Serif"), [](auto& e) { e.panose_family = 4; }), C::Display},
        {"PANOSE pictorial", with(named("Zelk"), [](auto& e) { e.panose_family = 5; }), C::Display},
        {"symbolic family class", with(named("Zelk"), [](auto& e) { e.serif.family_class = 12; }), C::Display},
        {"a Dingbats name", named("Zelk Dingbats"), C::Display},
        {"a Display name, nothing else", named("Zelk Display"), C::Display},
        {"a Display cut of a serif", with(named("Zelk Display"), [](auto& e) { e.serif.glyph_serifs = true; }),
         C::Serif},
        {"a Sans Display", named("Zelk Sans Display"), C::SansSerif},
        // Serif or sans serif.
        {"serifs drawn", with(named("Zelk"), [](auto& e) { e.serif.glyph_serifs = true; }), C::Serif},
        {"no serifs drawn", with(named("Zelk"), [](auto& e) { e.serif.glyph_serifs = false; }), C::SansSerif},
        {"the name outweighs the drawing", with(named("Zelk Sans"), [](auto& e) { e.serif.glyph_serifs = true; }),
         C::SansSerif},
        {"PANOSE outweighs the drawing",
         with(named("Zelk"), [](auto& e) { e.serif.panose_serif_style = 2, e.serif.glyph_serifs = false; }), C::Serif},
    };
    for (const auto& c : cases) {
        auto got = face_category(c.evidence);
        EXPECT_EQ(got.category, c.category) << c.what;
        // Holds for these rows because each signal that makes a face monospaced also makes it
        // Monospace by category.
        EXPECT_EQ(got.is_mono, c.category == C::Monospace) << c.what;
    }
}

TEST(FaceCategory, SerifAndMonoFlagsStandBesideTheCategory) {
    // One category cannot say both things, so Monospace wins and is_serif keeps the drawn serifs.
    auto mono_serif = face_category(with(named("Zelk"), [](auto& e) {
        e.equal_advances = true;
        e.serif.glyph_serifs = true;
    }));
    EXPECT_EQ(mono_serif.category, C::Monospace);
    EXPECT_TRUE(mono_serif.is_serif && mono_serif.is_mono);
    auto script = face_category(named("Zelk Script"));
    // A handwriting category alone implies neither flag; nothing here speaks of serifs or pitch.
    EXPECT_FALSE(script.is_serif || script.is_mono);
}

}  // namespace
}  // namespace zelk::index
