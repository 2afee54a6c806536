#include "commands/user_data_backup.h"

#include <sys/stat.h>

#include "db/db.h"
#include "platform/atomic_file.h"
#include "platform/write_places.h"
#include "security/write_guard.h"
#include "sync_engine/build_export.h"

namespace zelk::commands {

Result<Json> export_user_data(db::Db& db, std::string_view path) {
    // The canonical target: renaming onto a link would replace the link, not the backup it names.
    ZELK_TRY(auto target, security::guard_write_path(path, platform::write_places()));
    auto conn = db.conn();
    ZELK_TRY(auto document, sync_engine::build_export_document(*conn));
    ZELK_TRY(auto text, sync_engine::serialize_export_document(document));
    struct stat before {};
    const bool existed = stat(target.c_str(), &before) == 0;
    // Through a temporary file, so a failed write leaves the previous backup whole.
    if (auto err = platform::write_file_atomically(target, text)) return AppError::io(err);
    if (existed) chmod(target.c_str(), before.st_mode & 07777);
    return Json(nullptr);
}

void register_user_data_backup_commands(Dispatcher& d) {
    d.add("export_user_data", [](CommandContext& c) {
        auto path = c.arg<std::string>("path");
        return export_user_data(c.db(), path);
    });
}

}  // namespace zelk::commands
