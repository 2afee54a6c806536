#pragma once
// Bringing a freshly opened catalog connection to the current schema, safe against other
// processes opening the same file at the same moment.
#include "base/error.h"
#include "db/db.h"

namespace zelk::db {

// Sets the busy timeout, WAL and foreign keys; creates what is missing of the schema and
// migrates older catalogs inside one BEGIN IMMEDIATE transaction, so another process sees
// either no schema or all of it; then checks that the tables are ours. A current catalog is
// only read, so a full disk or a read-only file does not stop it from opening.
Status prepare_catalog(Connection& conn);

}  // namespace zelk::db
