#pragma once
// How one font shapes a text: runs, glyphs with positions, their source characters and names.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <hb.h>

#include "base/error.h"

namespace zelk::commands::fonts {

// Longer text is refused: shaping time and the reply grow with it, and no view needs more.
inline constexpr std::size_t kMaxShapeCharacters = 65'536;

// The ShapeResult of text shaped with the face of a font file, as compact JSON text; empty text
// never parses the file.
Result<std::string> shape_text(std::span<const std::uint8_t> file, std::uint64_t face_index, std::string_view text,
                               std::span<const hb_feature_t> features);

}  // namespace zelk::commands::fonts
