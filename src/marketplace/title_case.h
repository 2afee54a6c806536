#pragma once
// Family names made from repository names and slugs: "terminal-grotesque" -> "Terminal Grotesque".
#include <string>
#include <string_view>

namespace zelk::marketplace {

// Splits at every separator character, keeping empty pieces; upper-cases the first character
// of each non-empty piece by the full Unicode mapping (ß gives SS) and leaves the rest as it
// is; joins the pieces with one space each.
std::string title_case_words(std::string_view text, std::u32string_view separators);

}  // namespace zelk::marketplace
