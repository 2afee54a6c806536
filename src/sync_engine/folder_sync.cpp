#include "sync_engine/folder_sync.h"

#include <chrono>

#include "base/bounded_file.h"
#include "base/logging.h"
#include "base/sha256.h"
#include "base/text_case.h"
#include "db/settings.h"
#include "db/timestamp.h"
#include "platform/atomic_file.h"
#include "platform/write_places.h"
#include "security/write_guard.h"
#include "sync_engine/build_export.h"
#include "sync_engine/folder_lock.h"

namespace zelk::sync_engine {
namespace {

namespace fs = std::filesystem;

// A failed read counts as no value.
std::optional<std::string> read_setting(db::Connection& conn, std::string_view key) {
    auto value = db::get_setting(conn, key);
    return value.ok() ? std::move(value).value() : std::nullopt;
}

void remember(db::Db::SyncedHash& slot, const std::string& hash) {
    std::lock_guard lock(slot.mutex);
    slot.value = hash;
}

bool remembered(db::Db::SyncedHash& slot, const std::string& hash) {
    std::lock_guard lock(slot.mutex);
    return slot.value == hash;
}

// Rows of the organisation tables: a merge only adds, so more rows means it added something.
Result<std::int64_t> organisation_rows(db::Connection& conn) {
    ZELK_TRY(auto st, conn.prepare("SELECT (SELECT COUNT(*) FROM collections) + (SELECT COUNT(*) FROM collection_fonts)"
                                   " + (SELECT COUNT(*) FROM tags) + (SELECT COUNT(*) FROM font_tags)"
                                   " + (SELECT COUNT(*) FROM favorites) + (SELECT COUNT(*) FROM font_user_data)"));
    ZELK_TRY(bool row, st.step());
    if (!row) return std::int64_t{0};
    return st.get_int64(0);
}

// Another machine's file not merged yet, merged on its own so that the push does not erase what
// it added. Whatever fails is logged; the push goes on and overwrites the file.
std::optional<ImportResult> merge_before_overwrite(db::Connection& conn, db::Db::SyncedHash& last_synced,
                                                   const fs::path& file, const std::string& identity) {
    auto merged = [&]() -> Result<std::optional<ImportResult>> {
        ZELK_TRY(auto bytes, base::read_bounded_file_if_present(file, kMaxSyncFileBytes));
        if (!bytes) return std::optional<ImportResult>{};
        // The usual case, the file this catalog wrote last, costs no parse.
        const auto hash = content_hash(*bytes);
        if (remembered(last_synced, hash)) return std::optional<ImportResult>{};
        ZELK_TRY(auto document, parse_export_document(*bytes));
        if (document.machineId == identity) return std::optional<ImportResult>{};
        remember(last_synced, hash);
        ZELK_TRY(auto before, organisation_rows(conn));
        ZELK_TRY(auto tx, db::Transaction::begin_deferred(conn));
        ZELK_TRY(auto result, import_document(conn, document));
        ZELK_CHECK(tx.commit());
        ZELK_TRY(auto after, organisation_rows(conn));
        if (after == before) return std::optional<ImportResult>{};
        return std::optional<ImportResult>{result};
    }();
    if (merged.ok()) return merged.value();
    base::log_warn(kLogTarget, "sync merge before push failed: {}", merged.error().display());
    return std::nullopt;
}

// Whether the sync file holds exactly what this push wrote: a peer that takes no lock may have
// replaced it in between.
bool arrived(const fs::path& file, const std::string& hash) {
    auto bytes = base::read_bounded_file(file, kMaxSyncFileBytes);
    return bytes.ok() && content_hash(*bytes) == hash;
}

void add_merged(std::optional<ImportResult>& total, const std::optional<ImportResult>& more) {
    if (!more) return;
    if (!total) {
        total = more;
        return;
    }
    total->collectionsCreated += more->collectionsCreated;
    total->tagsCreated += more->tagsCreated;
    total->favoritesAdded += more->favoritesAdded;
    total->samplesSet += more->samplesSet;
    total->fontsResolved += more->fontsResolved;
    total->fontsMissing += more->fontsMissing;
}

// The stored folder judged by the write-path guard again at every use: one that passed when sync
// was enabled and was later replaced by a link to a refused place gets nothing and gives nothing.
Result<security::GuardedFolder> guarded_folder(const fs::path& folder) {
    return security::guard_open_folder(folder.string(), platform::write_places(), security::MissingFolder::Fail);
}

}  // namespace

std::optional<fs::path> stored_folder(db::Connection& conn) {
    auto folder = read_setting(conn, kFolderKey);
    if (!folder || folder->empty() || folder->front() != '/') return std::nullopt;
    return fs::path(*folder);
}

bool is_enabled(db::Connection& conn) {
    if (!stored_folder(conn)) return false;
    auto enabled = read_setting(conn, kEnabledKey);
    return enabled && (*enabled == "1" || base::equals_ascii_lower(*enabled, "true"));
}

Result<std::string> machine_id(db::Connection& conn) {
    if (auto stored = read_setting(conn, kMachineIdKey)) return std::move(*stored);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::string id = "zelk-" + std::to_string(ms.count());
    ZELK_CHECK(db::set_setting(conn, kMachineIdKey, id));
    return id;
}

std::string content_hash(std::string_view bytes) { return base::sha256_hex(bytes); }

Result<Pushed> push(db::Connection& conn, db::Db::SyncedHash& last_synced) {
    if (!is_enabled(conn)) return Pushed{};
    ZELK_TRY(auto folder, guarded_folder(*stored_folder(conn)));
    const fs::path file = folder.path / kSyncFileName;
    ZELK_TRY(auto identity, machine_id(conn));
    // Held from reading the shared file until the new one is in place, so no other machine's
    // change lands in between and is overwritten.
    ZELK_TRY(auto lock, lock_folder(folder.fd.get(), folder.path, identity));
    Pushed pushed;
    for (int attempt = 0;; ++attempt) {
        add_merged(pushed.merged, merge_before_overwrite(conn, last_synced, file, identity));
        ZELK_TRY(auto document, build_export_document(conn));
        document.machineId = identity;
        document.exportedAt = db::now_rfc3339();
        ZELK_TRY(auto text, serialize_export_document(document));
        const auto hash = content_hash(text);
        if (remembered(last_synced, hash)) {
            pushed.outcome = PushOutcome::Unchanged;
            return pushed;
        }
        // A temporary file of its own per push, so that machines pushing at once never share one.
        if (auto err = platform::replace_file_at(folder.fd.get(), kSyncFileName, text)) return AppError::io(err);
        if (arrived(file, hash) || attempt == kPushAttempts - 1) {
            remember(last_synced, hash);
            pushed.outcome = PushOutcome::Written;
            return pushed;
        }
        base::log_info(kLogTarget, "sync file {} replaced during the push; merging it again", file.string());
    }
}

Result<Pulled> pull(db::Connection& conn, db::Db::SyncedHash& last_synced) {
    if (!is_enabled(conn)) return Pulled{};
    ZELK_TRY(auto folder, guarded_folder(*stored_folder(conn)));
    const fs::path file = folder.path / kSyncFileName;
    ZELK_TRY(auto bytes, base::read_bounded_file_if_present(file, kMaxSyncFileBytes));
    if (!bytes) return Pulled{.outcome = PullOutcome::NoFile, .result = {}};
    ZELK_TRY(auto document, parse_export_document(*bytes));
    ZELK_TRY(auto identity, machine_id(conn));
    if (document.machineId == identity) return Pulled{.outcome = PullOutcome::OwnFile, .result = {}};
    remember(last_synced, content_hash(*bytes));
    ZELK_TRY(auto result, import_document(conn, document));
    return Pulled{.outcome = PullOutcome::Merged, .result = result};
}

}  // namespace zelk::sync_engine
