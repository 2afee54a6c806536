#pragma once
// The fixed-layout tables a face record draws on: head, hhea, maxp, post and OS/2. A table
// that is missing or too short for its fields reads as nullopt.
#include <array>
#include <cstdint>
#include <optional>

#include "index/sfnt.h"

namespace zelk::index {

struct HeadTable {
    std::uint16_t units_per_em = 0;
    std::uint16_t mac_style = 0;
};

struct HheaTable {
    std::int16_t ascender = 0;
    std::int16_t descender = 0;
};

struct Os2Table {
    std::uint16_t version = 0;
    std::uint16_t weight_class = 0;
    std::uint16_t width_class = 0;
    std::uint8_t family_class = 0;  // the class id, high byte of sFamilyClass
    std::array<std::uint8_t, 10> panose{};
    std::array<std::uint8_t, 4> vendor_id{};
    std::uint16_t fs_selection = 0;
    std::int16_t typo_ascender = 0;
    std::int16_t typo_descender = 0;
    std::uint16_t win_ascent = 0;
    std::uint16_t win_descent = 0;
    std::optional<std::int16_t> x_height;    // version 2 and later
    std::optional<std::int16_t> cap_height;  // version 2 and later
};

std::optional<HeadTable> read_head(const FaceTables& face);   // at least 54 bytes
std::optional<HheaTable> read_hhea(const FaceTables& face);   // at least 36 bytes
std::optional<std::uint16_t> read_num_glyphs(const FaceTables& face);
// post isFixedPitch is not 0; false when post is missing or short for its version.
bool is_fixed_pitch(const FaceTables& face);
// post italicAngle in degrees; nullopt when post is missing or short.
std::optional<float> post_italic_angle(const FaceTables& face);
// Usable only when as long as its version requires: 78, 86, 96 (versions 2-4) or 100 bytes.
std::optional<Os2Table> read_os2(const FaceTables& face);

}  // namespace zelk::index
