#pragma once
// Opening the catalog at start, moving an unreadable one aside so the program still starts.
#include <filesystem>
#include <memory>

#include "base/error.h"

namespace zelk::db {
class Db;
}

namespace zelk::app {

// Opens `dir/zelk.db`. When that fails, the file is renamed to `zelk.db.bak.<unix seconds>` (never
// deleted), its -wal and -shm files are removed and a fresh catalog is created. Fails only when
// the fresh catalog cannot be opened either, with the message that names `dir`.
Result<std::shared_ptr<db::Db>> open_or_recreate_catalog(const std::filesystem::path& dir);

}  // namespace zelk::app
