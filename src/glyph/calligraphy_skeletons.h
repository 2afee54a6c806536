#pragma once
// The built-in stroke skeletons of the calligraphy panel: y up, baseline 0, capitals 700 high.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace zelk::glyph {

struct SkeletonPoint {
    float x = 0, y = 0;
};
using SkeletonStroke = std::vector<SkeletonPoint>;

struct SkeletonEntry {
    char32_t character;
    std::string_view strokes;  // polylines separated by " / ", points as "x,y" separated by spaces
};

extern const std::array<SkeletonEntry, 31> CALLIGRAPHY_SKELETONS;

// The strokes of a character's skeleton; nothing for a character without one.
std::optional<std::vector<SkeletonStroke>> skeleton_strokes(char32_t character);

}  // namespace zelk::glyph
