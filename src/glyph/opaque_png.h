#pragma once
// The scaled image drawn over white as an opaque RGBA PNG, base64-encoded.
#include <optional>

#include "glyph/glyph_image.h"

namespace zelk::glyph {

// An empty image gives one white pixel; nothing when the PNG encoder fails.
std::optional<GlyphImage> opaque_png(const ScaledImage& image);

}  // namespace zelk::glyph
