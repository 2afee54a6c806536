/*
 * Handles the folder sync commands and the push that follows a change. Sync settings live in the
 * catalog, and each handler works on a locked connection. A push may first merge data from the
 * shared folder; the paths that push carry that result out of the locked scope and only then emit
 * the event for it. A pull on request instead returns its counts to the caller.
 */
#include "commands/sync_commands.h"

#include "base/logging.h"
#include "base/panic.h"
#include "db/db.h"
#include "db/settings.h"
#include "platform/write_places.h"
#include "security/write_guard.h"
#include "sync_engine/folder_sync.h"

namespace zelk::commands {
namespace {

constexpr std::string_view kLogTarget = "zelk_app_lib::commands";

// A push that merged nothing leaves the optional empty, and no event is sent.
void announce(const platform::AppHandle& app, const std::optional<sync_engine::ImportResult>& merged) {
    if (merged) app.emit("sync://merged", sync_engine::import_result_json(*merged));
}

Result<Json> sync_status(CommandContext& c) {
    auto conn = c.db().conn();
    const bool enabled = sync_engine::is_enabled(*conn);
    auto folder = db::get_setting(*conn, sync_engine::kFolderKey);
    auto identity = sync_engine::machine_id(*conn);
    // A folder or machine id that cannot be read becomes null instead of failing the command, so
    // the page still gets a status; an unset folder is null too.
    return Json{{"enabled", enabled},
                {"folder", folder.ok() && folder.value() ? Json(*folder.value()) : Json(nullptr)},
                {"machineId", identity.ok() ? Json(identity.value()) : Json(nullptr)}};
}

Result<Json> enable_sync(CommandContext& c) {
    auto folder = c.arg<std::string>("folder");
    // Refused like any other user-chosen place a command writes to; a missing folder is created
    // only beneath a part the guard approved.
    ZELK_CHECK(security::guard_open_folder(folder, platform::write_places()));
    // Declared outside the block so that the result outlives the connection guard and can be
    // announced once the lock is released.
    std::optional<sync_engine::ImportResult> merged;
    {
        auto conn = c.db().conn();
        ZELK_CHECK(db::set_setting(*conn, sync_engine::kFolderKey, folder));
        ZELK_CHECK(db::set_setting(*conn, sync_engine::kEnabledKey, "1"));
        // Only failure matters here: the id itself is discarded, and an error stops the command
        // before the push.
        ZELK_CHECK(sync_engine::machine_id(*conn));
        ZELK_TRY(auto pushed, sync_engine::push(*conn, c.db().synced_hash()));
        merged = pushed.merged;
    }
    announce(c.app(), merged);
    return Json(nullptr);
}

Result<Json> disable_sync(CommandContext& c) {
    auto conn = c.db().conn();
    // Only the switch is changed; the stored folder stays, so sync_status can still show it.
    ZELK_CHECK(db::set_setting(*conn, sync_engine::kEnabledKey, "0"));
    return Json(nullptr);
}

Result<Json> sync_push(CommandContext& c) {
    std::optional<sync_engine::ImportResult> merged;
    {
        auto conn = c.db().conn();
        ZELK_TRY(auto pushed, sync_engine::push(*conn, c.db().synced_hash()));
        merged = pushed.merged;
    }
    announce(c.app(), merged);
    return Json(nullptr);
}

// The counts answer the caller, so no event is sent.
Result<Json> sync_pull_now(CommandContext& c) {
    auto conn = c.db().conn();
    // Declared after conn, so it is destroyed first: an uncommitted transaction is rolled back
    // while the connection is still locked.
    ZELK_TRY(auto tx, db::Transaction::begin_deferred(*conn));
    ZELK_TRY(auto pulled, sync_engine::pull(*conn, c.db().synced_hash()));
    // Any outcome other than a merge answers with a default result and leaves the transaction
    // uncommitted.
    if (pulled.outcome != sync_engine::PullOutcome::Merged) return sync_engine::import_result_json({});
    ZELK_CHECK(tx.commit());
    return sync_engine::import_result_json(pulled.result);
}

}  // namespace

// The change is committed before this runs: whatever the shared folder holds, the change's own
// answer stays a success, so a failure here, even running out of memory, is only logged.
void sync_after_mutation(db::Db& db, const platform::AppHandle& app) {
    std::optional<sync_engine::ImportResult> merged;
    try {
        auto conn = db.conn();
        auto pushed = sync_engine::push(*conn, db.synced_hash());
        if (!pushed.ok()) {
            base::log_warn(kLogTarget, "background sync push failed: {}", pushed.error().display());
            return;
        }
        merged = pushed.value().merged;
    } catch (const base::PanicError&) {
        // This handler stands before the general one so that a panic passes through to the caller
        // instead of being logged as an ordinary failure.
        throw;
    } catch (const std::exception& e) {
        base::log_warn(kLogTarget, "background sync push failed: {}", e.what());
        return;
    }
    announce(app, merged);
}

void register_sync_commands(Dispatcher& d) {
    d.add("sync_status", sync_status);
    d.add(std::string(kEnableSyncCommand), enable_sync);
    d.add("disable_sync", disable_sync);
    d.add("sync_push", sync_push);
    d.add("sync_pull_now", sync_pull_now);
}

}  // namespace zelk::commands
