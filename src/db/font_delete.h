#pragma once
// Removing font rows by id, the one deletion every command that drops fonts goes through.
#include <cstdint>
#include <span>
#include <string>

#include "app/error.h"
#include "db/db.h"

namespace zelk::db {

// Deletes the `fonts` rows with these ids, in IN lists small enough for any SQLite build, and
// answers how many rows went. Opens no transaction: the caller holds the lock and wraps this
// (and anything that must go with it) in one, so a failure part-way leaves nothing deleted.
Result<std::int64_t> delete_fonts_by_ids(Connection& conn, std::span<const std::string> ids);

}  // namespace zelk::db
