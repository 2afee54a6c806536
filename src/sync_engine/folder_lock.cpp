#include "sync_engine/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <thread>

#include "base/logging.h"

namespace zelk::sync_engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLockLogTarget = "zelk_app_lib::sync_engine";

const std::string kLockFile(kSyncLockName);

bool is_stale(int folder_fd) {
    struct stat st {};
    if (::fstatat(folder_fd, kLockFile.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const auto modified = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
    return std::chrono::system_clock::now() - modified > kStaleLockAge;
}

}  // namespace

FolderLock::~FolderLock() {
    if (folder_) ::unlinkat(folder_.get(), kLockFile.c_str(), 0);
}

Result<FolderLock> lock_folder(int folder_fd, const fs::path& folder, std::string_view holder,
                               std::chrono::milliseconds patience) {
    const fs::path file = folder / kSyncLockName;
    base::UniqueFd held(::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0));
    if (!held) return AppError::io_errno_at(folder.string(), errno);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    thread_local std::minstd_rand jitter{std::random_device{}()};
    for (;;) {
        // O_EXCL creates or fails in one step, also on network shares; a link planted under the
        // name is never followed, nor a link swapped in for the folder after it was checked.
        int fd = ::openat(held.get(), kLockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            (void)!::write(fd, holder.data(), holder.size());
            ::close(fd);
            return FolderLock(std::move(held));
        }
        if (errno != EEXIST) return AppError::io_errno_at(file.string(), errno);
        if (is_stale(held.get())) {
            base::log_warn(kLockLogTarget, "taking over the stale sync lock {}", file.string());
            ::unlinkat(held.get(), kLockFile.c_str(), 0);
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return AppError::io(file.string() + ": the sync folder stays locked by another machine");
        }
        // Spread out, so that waiting machines do not all retry at the same instant.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + jitter() % 20));
    }
}

}  // namespace zelk::sync_engine
