#include "pairing/fontjoy.h"

namespace zelk::pairing::fontjoy {

// The vector map is not loaded yet, so no family has a vector and every caller falls back to
// its own hand-crafted vector. Loading the map replaces this lookup.
std::optional<std::vector<float>> vector_for_family(std::string_view) { return std::nullopt; }

}  // namespace zelk::pairing::fontjoy
