#pragma once
// Collects the user-data document from the catalog; the caller holds the catalog lock.
#include "base/error.h"
#include "db/db.h"
#include "sync_engine/export_document.h"

namespace zelk::sync_engine {

// Collections breadth first from the roots (at most 10,001 child lookups; a deeper tree of
// that size is not expected, and what lies below is left out), tags by name, favourites
// newest first, non-empty samples. exportedAt is taken last; no machineId.
Result<ExportDocument> build_export_document(db::Connection& conn);

}  // namespace zelk::sync_engine
