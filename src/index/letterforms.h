#pragma once
// What the drawn Latin letters of a face show about its design, where its tables are silent.
#include <optional>

#include "index/cmap_table.h"
#include "index/glyph_outline.h"

namespace zelk::index {

struct Letterforms {
    std::optional<float> x_height;    // top of the ink of "x", in font units
    std::optional<float> cap_height;  // top of the ink of "H", in font units
    // Whether the stroke ends of I, H and l are wider than their stems; nullopt when the letters
    // are missing or disagree.
    std::optional<bool> serifs;
    // Capitals that reach well below the baseline, as the flourished capitals of a script do.
    bool swash_capitals = false;
    // Whether i, l, m and W share one advance width; nullopt when one of them is missing.
    std::optional<bool> equal_advances;
};

// `with_capitals`: look at the whole capital alphabet too (some thirty glyph loads more).
Letterforms read_letterforms(const OutlineSource& outlines, const CharMap& map, bool with_capitals);

}  // namespace zelk::index
