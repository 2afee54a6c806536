#pragma once
// The version 0 colour layers of a glyph (COLR base-glyph and layer records, CPAL palette 0).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "index/sfnt.h"

namespace zelk::glyph {

struct ColourLayer {
    std::uint16_t glyph = 0;
    std::array<std::uint8_t, 4> rgba{};
};

// Nothing when the face lacks COLR or CPAL, the glyph has no base-glyph record, or one of its
// layer records lies outside the table.
std::optional<std::vector<ColourLayer>> colour_layers(const index::FaceTables& face, std::uint16_t glyph);

}  // namespace zelk::glyph
