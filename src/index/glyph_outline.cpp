/*
 * Opens a face from memory with FreeType and reads glyphs from it in font units. A failed library
 * or face leaves a null handle, which later calls turn into an empty result. load() and
 * advance_width() share the face's single glyph slot, so either one replaces the outline that an
 * earlier load() returned.
 */
#include "index/glyph_outline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "index/outline_walk.h"

namespace zelk::index {

OutlineLibrary::OutlineLibrary() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

OutlineLibrary::~OutlineLibrary() {
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

OutlineSource::OutlineSource(const OutlineLibrary& library, Bytes file, std::uint32_t face_index) {
    // FreeType reads the bits above the low 16 of a face index as a named instance, so larger
    // values are refused.
    if (!library.handle() || face_index > 0xFFFF) return;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(static_cast<FT_Library>(library.handle()), file.data(), static_cast<FT_Long>(file.size()),
                           static_cast<FT_Long>(face_index), &face) == 0) {
        face_ = face;
    }
}

OutlineSource::~OutlineSource() {
    // FT_Done_FreeType also discards the faces of its library, so this must run before the library
    // is destroyed.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

const FT_Outline_* OutlineSource::load(std::uint32_t glyph_id) const {
    if (!face_) return nullptr;
    auto face = static_cast<FT_Face>(face_);
    if (glyph_id >= static_cast<std::uint32_t>(face->num_glyphs)) return nullptr;
    if (FT_Load_Glyph(face, glyph_id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        return nullptr;
    }
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
    return &face->glyph->outline;
}

std::optional<float> OutlineSource::advance_width(std::uint32_t glyph_id) const {
    if (!face_) return std::nullopt;
    auto face = static_cast<FT_Face>(face_);
    if (glyph_id >= static_cast<std::uint32_t>(face->num_glyphs)) return std::nullopt;
    // Without scaling the advance comes in font units. No outline format is required here, unlike
    // in load().
    if (FT_Load_Glyph(face, glyph_id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        return std::nullopt;
    }
    return static_cast<float>(face->glyph->advance.x);
}

std::optional<MetricsPen> OutlineSource::draw(std::uint32_t glyph_id, float units_per_em) const {
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(units_per_em > 0)) return std::nullopt;
    const FT_Outline* outline = load(glyph_id);
    if (!outline) return std::nullopt;
    MetricsPen pen;
    // At 2048 units per em a coordinate of 1024 becomes 500. A malformed contour discards the
    // whole pen, including the contours already walked.
    if (!walk_outline(*outline, 1000.0f / units_per_em, pen)) return std::nullopt;
    return pen;
}

}  // namespace zelk::index
