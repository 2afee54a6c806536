#include "app/catalog_recovery.h"

#include <chrono>

#include "base/identity.h"
#include "base/logging.h"
#include "db/db.h"

namespace zelk::app {
namespace fs = std::filesystem;

namespace {

// The companions go with the catalog: a WAL may hold its latest committed changes.
void move_aside(const fs::path& dir) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    for (const char* name : {"zelk.db", "zelk.db-wal", "zelk.db-shm"}) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(dir / name, ec))) continue;
        const fs::path aside = dir / (std::string(name) + ".bak." + std::to_string(seconds));
        fs::rename(dir / name, aside, ec);
        if (ec) base::log_error(base::kAppTarget, "could not move {} aside: {}", (dir / name).string(), AppError::io_description(ec));
    }
}

}  // namespace

Result<std::shared_ptr<db::Db>> open_or_recreate_catalog(const fs::path& dir) {
    const fs::path file = dir / "zelk.db";
    auto first = db::Db::open(file);
    if (first.ok()) return first;
    if (!db::is_corruption(first.error())) {
        base::log_error(base::kAppTarget, "catalog database open failed: {}; left as it is", first.error().display());
        return AppError::message("ZELK could not open its catalog database in " + dir.string() + ": " +
                                 first.error().display() + ". Nothing was changed; start ZELK again once this is resolved.");
    }
    base::log_error(base::kAppTarget, "catalog database open failed: {}; backing up and recreating", first.error().display());
    move_aside(dir);

    auto second = db::Db::open(file);
    if (second.ok()) return second;
    base::log_error(base::kAppTarget, "catalog database recreation failed: {}", second.error().display());
    return AppError::message("ZELK could not open or recreate its catalog database. Check permissions in: " +
                             dir.string());
}

}  // namespace zelk::app
