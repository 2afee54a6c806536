#pragma once
// A base64 PNG from the renderer, decoded and checked chunk by chunk for tests.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelk::test {

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // Where the file breaks the renderer's form (chunks other than IHDR/IDAT/IEND, not RGBA 8-bit,
    // a row without filter type 1, a pixel not opaque); empty when it keeps it.
    std::string form_error;

    std::array<int, 3> rgb(std::uint32_t x, std::uint32_t y) const {
        const auto* p = &rgba.at((std::size_t{y} * width + x) * 4);
        return {p[0], p[1], p[2]};
    }
};

std::vector<std::uint8_t> base64_decode(const std::string& text);
// Nothing when the bytes do not decode as PNG.
std::optional<Picture> decode_png(const std::vector<std::uint8_t>& png);

}  // namespace zelk::test
