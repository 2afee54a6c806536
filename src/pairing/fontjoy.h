#pragma once
// Pre-computed style vectors of font families, shipped as a resource and loaded at start.
#include <optional>
#include <string_view>
#include <vector>

namespace zelk::pairing::fontjoy {

// A copy of the family's vector, or nothing when the family has none. Never fails.
std::optional<std::vector<float>> vector_for_family(std::string_view family);

}  // namespace zelk::pairing::fontjoy
