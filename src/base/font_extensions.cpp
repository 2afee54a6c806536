/*
 * Cuts a name at its last dot and matches the rest against the known list: "A.TTF" gives "TTF", a
 * match; "a." gives an empty text, no match.
 */
#include "base/font_extensions.h"

#include "base/text_case.h"

namespace zelk::base {

std::optional<std::string_view> file_name_extension(std::string_view name) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

bool is_font_extension(std::string_view extension) {
    for (auto known : kFontExtensions) {
        if (equals_ascii_lower(extension, known)) return true;
    }
    return false;
}

}  // namespace zelk::base
