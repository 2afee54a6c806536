#pragma once
// File names built from catalogue data: they never leave the folder they are written to.
#include <string>
#include <string_view>

namespace zelk::commands::marketplace {

// The family with every character that is neither a Unicode letter or digit nor '-' replaced
// by one '-': "Open Sans" gives "Open-Sans", "A & B" gives "A---B".
std::string file_safe_family(std::string_view family);

// Everything after the URL's last '.', query included; `fallback` when there is no '.', or
// the text holds '/', '\', a control character or NUL.
std::string extension_from_url(std::string_view url, std::string_view fallback);

}  // namespace zelk::commands::marketplace
