#pragma once
// Pictures of glyphs: the scaler's output for one source, and the opaque PNG the front end gets.
#include <cstdint>
#include <string>
#include <vector>

namespace zelk::glyph {

// One byte of coverage per pixel (mask), or four bytes R, G, B, A not premultiplied (colour);
// rows from the top down.
struct ScaledImage {
    bool colour = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

struct GlyphImage {
    std::string data;  // base64 of the PNG file
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    bool operator==(const GlyphImage&) const = default;
};

// Canvases and resized bitmaps beyond these answer nothing rather than exhaust memory.
inline constexpr std::uint64_t kMaxSide = 16384;
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;
inline bool canvas_fits(std::uint64_t width, std::uint64_t height) {
    return width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

}  // namespace zelk::glyph
