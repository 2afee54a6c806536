#pragma once
// The lock machines take in the shared folder while they merge and rewrite the sync file, so that
// two pushes at the same moment do not each write a file without the other's change.
#include <chrono>
#include <filesystem>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/unique_fd.h"

namespace zelk::sync_engine {

inline constexpr std::string_view kSyncLockName = "zelk-sync.lock";

// A lock this old was left by a machine that stopped mid-push (a push holds it for milliseconds);
// it is taken over.
inline constexpr std::chrono::seconds kStaleLockAge{30};

// Held until it dies, which removes the lock file from the folder it was made in.
class FolderLock {
public:
    FolderLock() = default;
    explicit FolderLock(base::UniqueFd folder) : folder_(std::move(folder)) {}
    FolderLock(FolderLock&& other) noexcept = default;
    FolderLock& operator=(FolderLock&&) = delete;
    ~FolderLock();

private:
    base::UniqueFd folder_;
};

// Creates the lock file in the open folder `folder_fd` (named `folder` in messages), waiting
// while another machine holds it, up to `patience`; an io error naming the lock file when it is
// still held then. The wait is short: a push holds the catalog lock meanwhile, and a lock file
// kept fresh by someone else must not stall every command for long.
Result<FolderLock> lock_folder(int folder_fd, const std::filesystem::path& folder, std::string_view holder,
                               std::chrono::milliseconds patience = std::chrono::seconds(2));

}  // namespace zelk::sync_engine
