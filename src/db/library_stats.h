#pragma once
#include <cstdint>

#include "base/error.h"
#include "base/json.h"
#include "db/db.h"

namespace zelk::db {

struct LibraryStats {
    std::int64_t fonts = 0;
    std::int64_t families = 0;  // distinct family names, compared exactly
};

Result<LibraryStats> library_stats(Connection& conn);
// {"fonts", "families"} in that order.
Json to_json(const LibraryStats& stats);

}  // namespace zelk::db
