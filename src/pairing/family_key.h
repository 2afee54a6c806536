#pragma once
// The key every pairing map files a family under, so that "Open Sans", " open  sans " and
// "OpenSans" meet: A-Z lowered, every White_Space character removed (not collapsed).
#include <string>
#include <string_view>

namespace zelk::pairing {

// Other characters, non-ASCII capitals and invalid bytes included, stay as they are.
std::string normalize_family(std::string_view family);

}  // namespace zelk::pairing
