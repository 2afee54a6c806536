#pragma once
// How one font shapes a text: runs, glyphs with positions, their source characters and names.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <hb.h>

#include "base/error.h"
#include "base/json.h"

namespace zelk::commands::fonts {

// The ShapeResult of text shaped with the face of a font file; empty text never parses the file.
Result<Json> shape_text(std::span<const std::uint8_t> file, std::uint64_t face_index, std::string_view text,
                        std::span<const hb_feature_t> features);

}  // namespace zelk::commands::fonts
