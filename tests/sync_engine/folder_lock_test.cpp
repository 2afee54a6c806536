#include "sync_engine/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::sync_engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The shared folder as the sync engine holds it: open, named for messages.
struct Folder {
    test::TempDir dir;
    base::UniqueFd fd{::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    Result<FolderLock> lock(std::string_view holder, std::chrono::milliseconds patience) const {
        return lock_folder(fd.get(), dir.path(), holder, patience);
    }
};

void age(const fs::path& file, std::chrono::seconds by) {
    const std::time_t then = std::time(nullptr) - by.count();
    utimbuf times{then, then};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
}

TEST(FolderLock, OneHolderAtATimeAndAStaleLockIsTakenOver) {
    Folder shared;
    const fs::path file = shared.dir / std::string(kSyncLockName);
    {
        auto first = shared.lock("machine-a", 0ms);
        ASSERT_TRUE(first.ok()) << first.error().display();
        EXPECT_EQ(test::read_all(file), "machine-a");
        auto second = shared.lock("machine-b", 50ms);
        ASSERT_FALSE(second.ok());
        EXPECT_EQ(second.error().display(),
                  "io error: " + file.string() + ": the sync folder stays locked by another machine");
    }
    EXPECT_FALSE(fs::exists(file)) << "released when the holder ends";

    struct Case {
        const char* name;
        std::chrono::seconds age;
        bool taken;
    };
    const Case cases[] = {
        {"just made", 0s, false},
        {"younger than the stale age", kStaleLockAge - 5s, false},
        {"left by a machine that stopped", kStaleLockAge + 5s, true},
    };
    for (const auto& c : cases) {
        test::write_file(file, "machine-gone");
        age(file, c.age);
        auto lock = shared.lock("machine-b", 50ms);
        EXPECT_EQ(lock.ok(), c.taken) << c.name;
        if (c.taken) EXPECT_EQ(test::read_all(file), "machine-b") << c.name;
        fs::remove(file);
    }
}

TEST(FolderLock, ALinkPlantedAsTheLockIsNeverFollowed) {
    Folder shared;
    test::TempDir elsewhere;
    const fs::path file = shared.dir / std::string(kSyncLockName);
    fs::create_symlink(elsewhere / "target", file);
    auto lock = shared.lock("machine-a", 50ms);
    EXPECT_FALSE(lock.ok());
    EXPECT_FALSE(fs::exists(elsewhere / "target"));
}

// The folder is swapped for a link after it was checked: the lock is made, and removed, in the
// folder that was checked.
TEST(FolderLock, AFolderSwappedForALinkKeepsTheLockInTheCheckedFolder) {
    Folder shared;
    test::TempDir elsewhere;
    const fs::path moved = shared.dir.path().string() + "-moved";
    fs::rename(shared.dir.path(), moved);
    fs::create_directory_symlink(elsewhere.path(), shared.dir.path());
    {
        auto lock = shared.lock("machine-a", 50ms);
        ASSERT_TRUE(lock.ok()) << lock.error().display();
        EXPECT_TRUE(fs::exists(moved / std::string(kSyncLockName)));
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    }
    EXPECT_FALSE(fs::exists(moved / std::string(kSyncLockName)));
    fs::remove(shared.dir.path());
    fs::rename(moved, shared.dir.path());
}

}  // namespace
}  // namespace zelk::sync_engine
