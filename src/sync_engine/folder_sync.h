#pragma once
// Folder sync: this catalog's document written into a shared folder as one file, and that file
// merged back when another machine wrote it. Every routine here expects the catalog lock held.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "db/db.h"
#include "sync_engine/import_document.h"

namespace zelk::sync_engine {

inline constexpr std::string_view kSyncFileName = "zelk-sync.json";
inline constexpr std::string_view kLogTarget = "zelk_app_lib::sync_engine";

inline constexpr std::string_view kFolderKey = "sync-folder";
inline constexpr std::string_view kEnabledKey = "sync-enabled";
inline constexpr std::string_view kMachineIdKey = "sync-machine-id";

// The stored folder when it can be one: a relative or empty text would put the sync file
// wherever the process happens to run, so it counts as no folder.
std::optional<std::filesystem::path> stored_folder(db::Connection& conn);

// "sync-enabled" is "1" or, ignoring case, "true", and a usable folder is stored.
bool is_enabled(db::Connection& conn);

// "zelk-" and the Unix time in milliseconds, made and stored on first need.
Result<std::string> machine_id(db::Connection& conn);

std::string content_hash(std::string_view bytes);

enum class PushOutcome { Disabled, Unchanged, Written };
struct Pushed {
    PushOutcome outcome = PushOutcome::Disabled;
    // Another machine's file found in the folder and merged before it was overwritten, when that
    // merge added rows; the caller announces it once the catalog lock is released.
    std::optional<ImportResult> merged;
};

// Writes this catalog's document over the sync file, through a temporary file. A file another
// machine wrote since the last sync is merged first, in a transaction of its own, so that its
// additions are not lost; one that cannot be read, parsed or merged is logged and overwritten.
Result<Pushed> push(db::Connection& conn, db::Db::SyncedHash& last_synced);

enum class PullOutcome { Disabled, NoFile, OwnFile, Merged };
struct Pulled {
    PullOutcome outcome = PullOutcome::Disabled;
    ImportResult result;  // of Merged
};

// Merges the sync file unless this machine wrote it. The caller has begun the transaction and
// commits or rolls back; the file's hash is remembered before the merge, also when it fails.
Result<Pulled> pull(db::Connection& conn, db::Db::SyncedHash& last_synced);

}  // namespace zelk::sync_engine
