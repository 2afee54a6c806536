#pragma once
// The Library's search rule, the one list_fonts applies: a query matches a font when, trimmed of
// white space and folded as base::fold_for_search folds, it is empty or found within one of the
// font's family, style, full or PostScript name, folded the same way.
#include <string>
#include <string_view>

struct sqlite3;

namespace zelk::db {

struct FontSearchNames {
    std::string_view family;
    std::string_view subfamily;
    std::string_view full;
    std::string_view postscript;
};

// The query as it is compared; empty when the query holds only white space.
std::string font_search_key(std::string_view query);
bool font_matches_search(std::string_view key, const FontSearchNames& names);

// The SQL function font_search_matches(query, family, subfamily, full, postscript) on this
// connection, so the query is bound as a value and never spliced into the statement.
int register_font_search(sqlite3* db);

}  // namespace zelk::db
