#pragma once
// The lock machines take in the shared folder while they merge and rewrite the sync file, so that
// two pushes at the same moment do not each write a file without the other's change.
#include <chrono>
#include <filesystem>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace zelk::sync_engine {

inline constexpr std::string_view kSyncLockName = "zelk-sync.lock";

// A lock this old was left by a machine that stopped mid-push (a push holds it for milliseconds);
// it is taken over.
inline constexpr std::chrono::seconds kStaleLockAge{30};

// Held until it dies, which removes the lock file.
class FolderLock {
public:
    FolderLock() = default;
    explicit FolderLock(std::filesystem::path file) : file_(std::move(file)) {}
    FolderLock(FolderLock&& other) noexcept : file_(std::exchange(other.file_, {})) {}
    FolderLock& operator=(FolderLock&&) = delete;
    ~FolderLock();

private:
    std::filesystem::path file_;
};

// Creates the lock file in `folder`, waiting while another machine holds it, up to `patience`;
// an io error naming the lock file when it is still held then. The wait is short: a push holds
// the catalog lock meanwhile, and a lock file kept fresh by someone else must not stall every
// command for long.
Result<FolderLock> lock_folder(const std::filesystem::path& folder, std::string_view holder,
                               std::chrono::milliseconds patience = std::chrono::seconds(2));

}  // namespace zelk::sync_engine
