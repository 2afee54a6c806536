#pragma once
// Licence fields of one face, and the (text, count) rows shared by counting queries.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "db/db.h"

namespace zelk::db {

// Rows of a two-column statement as (column 0, column 1); the first unreadable row fails.
Result<std::vector<std::pair<std::string, std::int64_t>>> collect_name_counts(Statement& st);

// Locks the catalog and sets the given fields of face `id`; an absent or empty value keeps
// the stored one. An id without a row changes nothing.
Status update_font_license(Db& db, const std::string& id, const std::optional<std::string>& license,
                           const std::optional<std::string>& license_url,
                           const std::optional<std::string>& license_type, const std::optional<std::string>& origin);

// (licence type, face count), most faces first; faces without a type count as "unknown".
Result<std::vector<std::pair<std::string, std::int64_t>>> license_type_counts(Db& db);

}  // namespace zelk::db
