#pragma once
// Whether a face has serifs, from what the font says of itself.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zelk::index {

struct SerifEvidence {
    std::string_view family_names;                    // typographic and legacy family names
    std::optional<std::uint8_t> panose_serif_style;   // from a usable OS/2
    std::optional<std::uint8_t> family_class;         // sFamilyClass class id, from a usable OS/2
    std::string_view description;                     // name 10
    std::optional<bool> glyph_serifs;                 // the stroke ends of the drawn letters
};

// The first witness with an answer decides: the words of the family names (a designer's "Sans"
// or "Serif" outweighs PANOSE bytes, which are often copied from family to family), the PANOSE
// serif style, the family class, the words of the description, the drawn letters. nullopt when
// none answers.
std::optional<bool> serif_verdict(const SerifEvidence& evidence);
// The verdict, no answer counting as no serifs.
bool has_serifs(const SerifEvidence& evidence);

}  // namespace zelk::index
