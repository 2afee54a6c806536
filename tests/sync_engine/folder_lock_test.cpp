#include "sync_engine/folder_lock.h"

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

void age(const fs::path& file, std::chrono::seconds by) {
    const std::time_t then = std::time(nullptr) - by.count();
    utimbuf times{then, then};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
}

TEST(FolderLock, OneHolderAtATimeAndAStaleLockIsTakenOver) {
    test::TempDir shared;
    const fs::path file = shared / std::string(kSyncLockName);
    {
        auto first = lock_folder(shared.path(), "machine-a", 0ms);
        ASSERT_TRUE(first.ok()) << first.error().display();
        EXPECT_EQ(test::read_all(file), "machine-a");
        auto second = lock_folder(shared.path(), "machine-b", 50ms);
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
        auto lock = lock_folder(shared.path(), "machine-b", 50ms);
        EXPECT_EQ(lock.ok(), c.taken) << c.name;
        if (c.taken) EXPECT_EQ(test::read_all(file), "machine-b") << c.name;
        fs::remove(file);
    }
}

TEST(FolderLock, ALinkPlantedAsTheLockIsNeverFollowed) {
    test::TempDir shared, elsewhere;
    const fs::path file = shared / std::string(kSyncLockName);
    fs::create_symlink(elsewhere / "target", file);
    auto lock = lock_folder(shared.path(), "machine-a", 50ms);
    EXPECT_FALSE(lock.ok());
    EXPECT_FALSE(fs::exists(elsewhere / "target"));
}

}  // namespace
}  // namespace zelk::sync_engine
