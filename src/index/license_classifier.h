#pragma once
// Normalised licence types from a font's licence text and URL.
#include <optional>
#include <string>
#include <string_view>

namespace zelk::index {

// "ofl", "itf-ffl", "apache", "mit", "cc0", "cc-by", "commercial" or "unknown"; nullopt when
// the trimmed text and the URL are both empty.
std::optional<std::string> classify_license(std::string_view license, std::optional<std::string_view> url);

}  // namespace zelk::index
