#pragma once
// Which file names are font files: one list for the scan, the hand-over from a second launch
// and everything else that asks.
#include <array>
#include <optional>
#include <string_view>

namespace zelk::base {

// Lower-case, without the dot.
inline constexpr std::array<std::string_view, 6> kFontExtensions = {"ttf", "otf", "ttc", "woff", "woff2", "dfont"};

// The text after the last dot of a file name (no folders); none when there is no dot or the
// only dot leads, since a leading dot starts a hidden name.
std::optional<std::string_view> file_name_extension(std::string_view name);
// Whether `extension` is one of kFontExtensions in any ASCII case.
bool is_font_extension(std::string_view extension);

}  // namespace zelk::base
