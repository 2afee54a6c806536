#include "commands/user_data_backup.h"

#include "db/db.h"
#include "platform/atomic_file.h"
#include "platform/write_places.h"
#include "security/write_guard.h"
#include "sync_engine/build_export.h"
#include "sync_engine/import_document.h"

namespace zelk::commands {

Result<Json> export_user_data(db::Db& db, std::string_view path) {
    // A link given as the path is judged, and written, where it leads: the backup it names.
    ZELK_TRY(auto target, security::guard_write_target(path, platform::write_places()));
    auto conn = db.conn();
    ZELK_TRY(auto document, sync_engine::build_export_document(*conn));
    ZELK_TRY(auto text, sync_engine::serialize_export_document(document));
    // A failed write leaves the previous backup whole; a replaced one keeps its mode.
    if (auto err = platform::replace_file_at(target.folder.fd.get(), target.name, text)) return AppError::io(err);
    return Json(nullptr);
}

Result<Json> import_user_data(db::Db& db, const std::string& path) {
    std::error_code ec;
    std::string bytes = platform::read_whole_file(path, ec);
    if (ec) return AppError::io(ec);
    ZELK_TRY(auto document, sync_engine::parse_export_document(bytes));
    auto conn = db.conn();
    // Rolled back when it leaves scope uncommitted: an import lands whole or not at all.
    ZELK_TRY(auto tx, db::Transaction::begin_deferred(*conn));
    ZELK_TRY(auto result, sync_engine::import_document(*conn, document));
    ZELK_CHECK(tx.commit());
    return sync_engine::import_result_json(result);
}

void register_user_data_backup_commands(Dispatcher& d) {
    d.add("export_user_data", [](CommandContext& c) {
        auto path = c.arg<std::string>("path");
        return export_user_data(c.db(), path);
    });
    d.add("import_user_data", [](CommandContext& c) {
        auto path = c.arg<std::string>("path");
        return import_user_data(c.db(), path);
    });
}

}  // namespace zelk::commands
