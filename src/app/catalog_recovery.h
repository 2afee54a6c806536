#pragma once
// Opening the catalog at start, moving a corrupt one aside so the program still starts.
#include <filesystem>
#include <memory>

#include "base/error.h"

namespace zelk::db {
class Db;
}

namespace zelk::app {

// Opens `dir/zelk.db`. Only when SQLite finds the file corrupt or not a catalog is it renamed,
// with its -wal and -shm files, to `<name>.bak.<unix seconds>` (never deleted) and a fresh
// catalog created; that failing too gives the message that names `dir`. Any other failure (a
// full disk, a lock held by another program, an I/O error, no access) touches nothing and
// fails with a message naming the cause and `dir`.
Result<std::shared_ptr<db::Db>> open_or_recreate_catalog(const std::filesystem::path& dir);

}  // namespace zelk::app
