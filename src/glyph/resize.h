#pragma once
// Separable Mitchell–Netravali (B = C = 1/3) resampling of a bitmap glyph.
#include <cstdint>

#include "glyph/glyph_image.h"

namespace zelk::glyph {

// `ratio` is source pixels per destination pixel (strike size over requested size); colour images
// are resampled as they are given, premultiplied.
ScaledImage resize_mitchell(const ScaledImage& source, std::uint32_t width, std::uint32_t height, double ratio);

}  // namespace zelk::glyph
