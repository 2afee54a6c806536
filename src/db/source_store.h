#pragma once
// Writes and counts on the `sources` table. The caller holds the catalog lock.
#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "db/db.h"

namespace zelk::db {

// The id of the row holding `path`: a new row, or the existing one left as it was.
Result<std::int64_t> insert_source(Connection& conn, std::string_view path, bool recursive);
// No row with that id is no error.
Status delete_source(Connection& conn, std::int64_t id);
// Sources whose last path component is "vault" in any ASCII case.
Result<std::int64_t> count_vault_sources(Connection& conn);

}  // namespace zelk::db
