/*
 * Shapes one run of text with HarfBuzz over a font file held in memory. A `ShapingFace` owns the
 * face, the font and a buffer reused from run to run; `shape_run_in_place` fills that buffer and
 * returns views into it, and `shape_run` copies those views into records that outlive it. An
 * in-place result therefore has to be read before the same face shapes more text.
 */
#include "shaping/shape_run.h"

#include <limits>

namespace zelk::shaping {

namespace {

struct BlobRelease {
    void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};

}  // namespace

ShapingFace::ShapingFace(std::span<const std::uint8_t> file, unsigned face_index) {
    std::unique_ptr<hb_blob_t, BlobRelease> blob(hb_blob_create(reinterpret_cast<const char*>(file.data()),
                                                                static_cast<unsigned>(file.size()),
                                                                HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    // The face takes its own reference to the blob, so releasing the local one when the
    // constructor ends leaves the face's data in place.
    face_.reset(hb_face_create(blob.get(), face_index));
    font_.reset(hb_font_create(face_.get()));
    // The default scale is the face's units per em: positions come out in design units.
    hb_font_set_scale(font_.get(), static_cast<int>(upem()), static_cast<int>(upem()));
}

hb_buffer_t* ShapingFace::scratch_buffer() const {
    if (!buffer_) buffer_.reset(hb_buffer_create());
    hb_buffer_clear_contents(buffer_.get());
    return buffer_.get();
}

hb_feature_t whole_run_feature(hb_tag_t tag, std::uint32_t value) {
    // Start 0 with the largest unsigned end is HarfBuzz's way to cover a whole buffer, so the
    // run's length need not be known here.
    return {tag, value, 0, std::numeric_limits<unsigned>::max()};
}

ShapedGlyphs shape_run_in_place(const ShapingFace& face, std::span<const hb_feature_t> features,
                                std::string_view text, hb_script_t script, hb_direction_t direction) {
    if (text.empty()) return {};
    hb_buffer_t* buffer = face.scratch_buffer();
    auto length = static_cast<int>(text.size());
    hb_buffer_add_utf8(buffer, text.data(), length, 0, length);
    // Clearing the buffer reset its direction and script along with the text, so both are set
    // again before `hb_shape`.
    hb_buffer_set_direction(buffer, direction);
    hb_buffer_set_script(buffer, script);
    hb_shape(face.font(), buffer, features.data(), static_cast<unsigned>(features.size()));

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    return {{infos, count}, {positions, count}};
}

std::vector<ShapedGlyphPosition> shape_run(const ShapingFace& face, std::span<const hb_feature_t> features,
                                           std::string_view text, hb_script_t script,
                                           hb_direction_t direction) {
    const auto glyphs = shape_run_in_place(face, features, text, script, direction);
    std::vector<ShapedGlyphPosition> out;
    out.reserve(glyphs.infos.size());
    for (std::size_t i = 0; i < glyphs.infos.size(); ++i) {
        const auto& info = glyphs.infos[i];
        const auto& pos = glyphs.positions[i];
        // After shaping, `codepoint` holds a glyph id, no longer a character.
        out.push_back({info.codepoint, info.cluster, pos.x_advance, pos.y_advance, pos.x_offset, pos.y_offset});
    }
    return out;
}

}  // namespace zelk::shaping
