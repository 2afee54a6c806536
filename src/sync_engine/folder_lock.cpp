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

bool is_stale(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return false;
    const auto modified = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
    return std::chrono::system_clock::now() - modified > kStaleLockAge;
}

}  // namespace

FolderLock::~FolderLock() {
    if (!file_.empty()) ::unlink(file_.c_str());
}

Result<FolderLock> lock_folder(const fs::path& folder, std::string_view holder, std::chrono::milliseconds patience) {
    const fs::path file = folder / kSyncLockName;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    thread_local std::minstd_rand jitter{std::random_device{}()};
    for (;;) {
        // O_EXCL creates or fails in one step, also on network shares; a link planted under the
        // name is never followed.
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            (void)!::write(fd, holder.data(), holder.size());
            ::close(fd);
            return FolderLock(file);
        }
        if (errno != EEXIST) return AppError::io_errno_at(file.string(), errno);
        if (is_stale(file)) {
            base::log_warn(kLockLogTarget, "taking over the stale sync lock {}", file.string());
            ::unlink(file.c_str());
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
