#pragma once
// Merges a user-data document into the catalog, only ever adding. The caller holds the catalog
// lock and an open transaction, and rolls it back on an error.
#include <cstdint>

#include "base/error.h"
#include "base/json.h"
#include "db/db.h"
#include "sync_engine/export_document.h"

namespace zelk::sync_engine {

struct ImportResult {
    std::uint64_t collectionsCreated = 0;
    std::uint64_t tagsCreated = 0;  // ensure_tag does not say whether it inserted
    std::uint64_t favoritesAdded = 0;
    std::uint64_t samplesSet = 0;
    std::uint64_t fontsResolved = 0;
    std::uint64_t fontsMissing = 0;
};

Json import_result_json(const ImportResult& result);

Result<ImportResult> import_document(db::Connection& conn, const ExportDocument& document);

}  // namespace zelk::sync_engine
