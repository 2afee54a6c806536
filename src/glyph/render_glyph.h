#pragma once
// One glyph of one face as an opaque PNG: colour layers, colour bitmaps, the outline or
// monochrome bitmaps, whichever comes first and can draw it.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "glyph/glyph_image.h"
#include "glyph/variation_coords.h"

namespace zelk::glyph {

struct OpenedFace;

// A face opened once with its size and variation settings, drawing glyph after glyph; every
// picture equals that of a fresh open. The bytes must outlive it.
class GlyphRenderer {
public:
    // Nothing when the face cannot be opened or the size cannot be scaled.
    static std::optional<GlyphRenderer> open(std::span<const std::uint8_t> bytes, std::uint32_t face_index,
                                             float size, const std::vector<VariationSetting>& variations);
    GlyphRenderer(GlyphRenderer&&) noexcept;
    GlyphRenderer& operator=(GlyphRenderer&&) noexcept;
    ~GlyphRenderer();

    std::optional<GlyphImage> render(std::uint32_t glyph);

private:
    explicit GlyphRenderer(std::unique_ptr<OpenedFace> face);
    std::unique_ptr<OpenedFace> face_;
};

std::optional<GlyphImage> render_glyph_png(std::span<const std::uint8_t> bytes, std::uint32_t face_index,
                                           std::uint32_t glyph, float size,
                                           const std::vector<VariationSetting>& variations);

}  // namespace zelk::glyph
