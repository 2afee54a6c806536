#pragma once
// The category a face is filed under, from everything the face says or shows of itself.
#include <cstdint>
#include <optional>
#include <string_view>

#include "db/font_record.h"
#include "index/letterforms.h"
#include "index/serif_style.h"

namespace zelk::index {

struct CategoryEvidence {
    SerifEvidence serif;                            // names, PANOSE serif style, class, description, glyphs
    std::optional<std::uint8_t> panose_family;      // PANOSE family kind, from a usable OS/2
    std::optional<std::uint8_t> panose_proportion;  // PANOSE proportion, from a usable OS/2
    bool fixed_pitch_flag = false;                  // post isFixedPitch
    bool slanted = false;                           // italic or oblique, or a post italic angle
    bool swash_capitals = false;
    std::optional<bool> equal_advances;             // i, l, m and W share one advance
};

struct FaceCategory {
    db::FontCategory category = db::FontCategory::SansSerif;
    bool is_serif = false;
    bool is_mono = false;
};

// Monospace when the letters share one advance (the flags only when the letters can't be
// measured); handwriting when the PANOSE kind, the family class or a name word says script or
// hand, or a slanted face has flourished capitals; display for decorative and symbol kinds and
// names; then serif or sans serif by the first witness that answers; a face nothing speaks for
// is filed as a display face when its name says so, otherwise as sans serif.
FaceCategory face_category(const CategoryEvidence& evidence);

}  // namespace zelk::index
