#pragma once
// The nib a calligraphic drawing is written with, and the size, aspect and angle both calligraphy
// commands derive from it. All arithmetic is single precision.
#include <variant>

namespace zelk::glyph {

struct CircularNib {
    float diameter = 0;
};
struct EllipticalNib {
    float major = 0, minor = 0, angle = 0;  // angle in degrees
};
struct RectangularNib {
    float width = 0, height = 0, angle = 0;  // angle in degrees
};
using NibSpec = std::variant<CircularNib, EllipticalNib, RectangularNib>;

struct NibParams {
    float size = 1;    // at least 1
    float aspect = 1;  // 0..1: 1 writes the same width in every direction, 0 nothing along the angle
    float angle = 0;   // radians
};

NibParams nib_params(const NibSpec& nib);

}  // namespace zelk::glyph
