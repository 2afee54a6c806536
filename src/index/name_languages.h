#pragma once
// What a name record's platform language id stands for, as far as name choice needs it.
#include <cstdint>

namespace zelk::index {

enum class NameLanguage { EnUs, En, Other, Unknown };

// Language of a Windows (platform 3) or Macintosh (platform 1) language id; every other
// platform has no known language.
NameLanguage platform_language(std::uint16_t platform, std::uint16_t language_id);

}  // namespace zelk::index
