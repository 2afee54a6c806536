#pragma once
// The user's per-font data: favourites with the time each was added, and one row per font
// holding its sample text and last view time. Ids are plain text: any id is accepted and kept.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "db/db.h"

namespace zelk::db {

Result<bool> is_favorite(Connection& conn, std::string_view font_id);
// Flips the state and answers the new one; a new favourite is stamped with the current time.
Result<bool> toggle_favorite(Connection& conn, std::string_view font_id);
// Most recently added first.
Result<std::vector<std::string>> favorite_ids(Connection& conn);

// The empty text means none. Each writer keeps the other column's stored value.
Status set_sample_text(Connection& conn, std::string_view font_id, std::string_view text);
Status mark_font_viewed(Connection& conn, std::string_view font_id);
// nullopt when the font has no user-data row; "" for a font that was only viewed.
Result<std::optional<std::string>> sample_text(Connection& conn, std::string_view font_id);
// Catalog fonts only, most recently viewed first, at most `limit`.
Result<std::vector<std::string>> recently_viewed_ids(Connection& conn, std::int64_t limit);

// Columns 0 and 1 of each row as texts, in row order. An unreadable row is skipped; a failing
// step ends the list.
std::vector<std::pair<std::string, std::string>> collect_text_pairs(Statement& rows);

}  // namespace zelk::db
