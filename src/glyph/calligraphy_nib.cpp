/*
 * Reduces each nib shape to one size, aspect and angle, floored and clamped so that the stroke
 * arithmetic gets a size of at least 1 and an aspect from 0 to 1.
 */
#include "glyph/calligraphy_nib.h"

#include <algorithm>

namespace zelk::glyph {
namespace {

constexpr float kDegreesToRadians = 0.017453292f;

float at_least_one(float v) { return v < 1.0f ? 1.0f : v; }
float unit_clamp(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

NibParams nib_params(const NibSpec& nib) {
    if (const auto* c = std::get_if<CircularNib>(&nib)) return {at_least_one(c->diameter), 1.0f, 0.0f};
    if (const auto* e = std::get_if<EllipticalNib>(&nib)) {
        // The 0.001 floor keeps a zero major axis from dividing by zero; major 40 and minor 10
        // give aspect 0.25.
        return {at_least_one(e->major), unit_clamp(e->minor / std::max(e->major, 0.001f)), e->angle * kDegreesToRadians};
    }
    const auto& r = std::get<RectangularNib>(nib);
    float aspect = std::min(r.width, r.height) / std::max(std::max(r.width, r.height), 0.001f);
    return {at_least_one(r.width), unit_clamp(aspect), r.angle * kDegreesToRadians};
}

}  // namespace zelk::glyph
