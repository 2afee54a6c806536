#pragma once
// Removing fonts from the catalog: the font rows and every per-font row that names them.
// Font files on disk are never touched; a later scan brings them back under the same ids.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "db/db.h"

namespace zelk::db {

// The per-font tables, in the order deletion clears them. None has a foreign key to `fonts`.
struct FontLinkTable {
    const char* table;
    const char* column;
};
inline constexpr FontLinkTable FONT_LINK_TABLES[] = {
    {"activation_state", "font_id"}, {"favorites", "font_id"},        {"font_user_data", "font_id"},
    {"font_tags", "font_id"},        {"collection_fonts", "font_id"},
};

// Empties `fonts` only; per-font user data stays for the fonts' return.
Status clear_library(Connection& conn);

// The `activation_state` rows of these ids, in IN lists split to SQLite's parameter limit. Opens
// no transaction.
Status delete_activation_rows(Connection& conn, std::span<const std::string> ids);

// One statement per table, no transaction: the first failure ends it and earlier deletes stay.
// An unknown id deletes nothing.
Status delete_font(Connection& conn, std::string_view id);

// Only the `fonts` rows of these ids, in IN lists split to SQLite's parameter limit; answers how
// many rows went. Opens no transaction: the caller wraps it with whatever must go with it.
Result<std::int64_t> delete_font_rows(Connection& conn, std::span<const std::string> ids);

// One transaction over any number of ids (IN lists split to SQLite's parameter limit). Answers
// how many `fonts` rows went; repeated and unknown ids do not count. Any failure rolls it all back.
Result<std::int64_t> delete_fonts(Connection& conn, std::span<const std::string> ids);

}  // namespace zelk::db
