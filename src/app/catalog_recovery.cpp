#include "app/catalog_recovery.h"

#include <chrono>

#include "base/identity.h"
#include "base/logging.h"
#include "db/db.h"

namespace zelk::app {
namespace fs = std::filesystem;

Result<std::shared_ptr<db::Db>> open_or_recreate_catalog(const fs::path& dir) {
    const fs::path file = dir / "zelk.db";
    auto first = db::Db::open(file);
    if (first.ok()) return first;
    base::log_error(base::kAppTarget, "catalog database open failed: {}; backing up and recreating", first.error().display());

    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    std::error_code ec;
    fs::rename(file, dir / ("zelk.db.bak." + std::to_string(seconds)), ec);
    fs::remove(dir / "zelk.db-wal", ec);
    fs::remove(dir / "zelk.db-shm", ec);

    auto second = db::Db::open(file);
    if (second.ok()) return second;
    base::log_error(base::kAppTarget, "catalog database recreation failed: {}", second.error().display());
    return AppError::message("ZELK could not open or recreate its catalog database. Check permissions in: " +
                             dir.string());
}

}  // namespace zelk::app
