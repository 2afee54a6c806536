#pragma once
// One run shaped by the OpenType shaper, positions in font design units.
#include <hb.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace zelk::shaping {

// A read-only shaper face and its unscaled font over bytes the caller keeps alive, used by one
// thread at a time.
class ShapingFace {
public:
    ShapingFace(std::span<const std::uint8_t> file, unsigned face_index);
    hb_font_t* font() const { return font_.get(); }
    unsigned upem() const { return hb_face_get_upem(face_.get()); }
    // Emptied for each run: a text of many runs allocates the shaper's arrays once.
    hb_buffer_t* scratch_buffer() const;

private:
    struct FaceRelease {
        void operator()(hb_face_t* f) const { hb_face_destroy(f); }
    };
    struct FontRelease {
        void operator()(hb_font_t* f) const { hb_font_destroy(f); }
    };
    struct BufferRelease {
        void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
    };
    std::unique_ptr<hb_face_t, FaceRelease> face_;
    std::unique_ptr<hb_font_t, FontRelease> font_;
    mutable std::unique_ptr<hb_buffer_t, BufferRelease> buffer_;
};

struct ShapedGlyphPosition {
    std::uint32_t glyph_id = 0;
    std::uint32_t cluster = 0;  // UTF-8 byte offset in the run's text
    std::int32_t x_advance = 0;
    std::int32_t y_advance = 0;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;
};

// A feature over the whole run.
hb_feature_t whole_run_feature(hb_tag_t tag, std::uint32_t value);

// The glyphs of a run as the shaper left them in the face's scratch buffer: valid until the
// face shapes again.
struct ShapedGlyphs {
    std::span<const hb_glyph_info_t> infos;
    std::span<const hb_glyph_position_t> positions;
};

// The run alone, without context, language or guessed properties; glyphs in the shaper's
// output order (visual order for right-to-left).
ShapedGlyphs shape_run_in_place(const ShapingFace& face, std::span<const hb_feature_t> features,
                                std::string_view text, hb_script_t script, hb_direction_t direction);
std::vector<ShapedGlyphPosition> shape_run(const ShapingFace& face, std::span<const hb_feature_t> features,
                                           std::string_view text, hb_script_t script,
                                           hb_direction_t direction);

}  // namespace zelk::shaping
