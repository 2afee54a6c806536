// Whole-or-nothing replacement through a folder's descriptor, the owner-only create, and the
// start-up sweep of temporary files, on a real temp folder.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <set>

#include "base/unique_fd.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::platform {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct AtomicReplace : ::testing::Test {
    test::TempDir tmp;
    fs::path dir = tmp / "dir";
    fs::path outside = tmp / "outside";
    base::UniqueFd fd;
    void SetUp() override {
        fs::create_directories(dir);
        fs::create_directories(outside);
        fd.reset(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(fd);
    }
};

TEST_F(AtomicReplace, ReplacesWholeKeepsTheModeAndReplacesALinkInsteadOfFollowingIt) {
    test::write_file(dir / "a.css", "old");
    fs::permissions(dir / "a.css", fs::perms::owner_read | fs::perms::owner_write);
    test::write_file(outside / "victim", "victim");
    fs::create_symlink(outside / "victim", dir / "link.css");
    struct Case {
        const char* name;
        const char* content;
        unsigned mode;  // of the file afterwards
    } const cases[] = {
        {"a.css", "new", 0600},       // an existing file keeps its mode
        {"fresh.css", "fresh", 0644},  // under the test's umask of 022 at most
        {"link.css", "over the link", 0644},
    };
    const mode_t old_mask = ::umask(022);
    for (const auto& c : cases) {
        EXPECT_FALSE(replace_file_at(fd.get(), c.name, c.content)) << c.name;
        EXPECT_EQ(test::read_all(dir / c.name), c.content) << c.name;
        EXPECT_EQ(mode_of(dir / c.name), c.mode) << c.name;
    }
    ::umask(old_mask);
    EXPECT_FALSE(fs::is_symlink(dir / "link.css"));
    EXPECT_EQ(test::read_all(outside / "victim"), "victim");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"a.css", "fresh.css", "link.css"}));
}

TEST_F(AtomicReplace, AFailedFillOrABadNameLeavesTheOldFileAndNoTemporaryFile) {
    test::write_file(dir / "a.css", "old");
    auto half_then_fail = [](int out) {
        (void)::write(out, "half", 4);
        return std::make_error_code(std::errc::no_space_on_device);
    };
    EXPECT_EQ(replace_file_at(fd.get(), "a.css", half_then_fail), std::errc::no_space_on_device);
    for (const char* name : {"", ".", "..", "sub/a.css", "../outside/a.css"}) {
        EXPECT_EQ(replace_file_at(fd.get(), name, "x"), std::errc::invalid_argument) << name;
    }
    EXPECT_EQ(test::read_all(dir / "a.css"), "old");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"a.css"});
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(AtomicReplace, CopyFillsFromTheSourceAndRefusesWhatIsNotARegularFile) {
    test::write_file(tmp / "font.ttf", std::string(3 << 20, 'F'));
    EXPECT_FALSE(copy_file_at(fd.get(), "font.ttf", tmp / "font.ttf"));
    EXPECT_EQ(test::read_all(dir / "font.ttf"), std::string(3 << 20, 'F'));
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(copy_file_at(fd.get(), "font.ttf", tmp / "fifo"), std::errc::invalid_argument);
    EXPECT_EQ(copy_file_at(fd.get(), "font.ttf", tmp / "missing"), std::errc::no_such_file_or_directory);
    EXPECT_EQ(test::read_all(dir / "font.ttf"), std::string(3 << 20, 'F'));
    EXPECT_EQ(names_in(dir), std::set<std::string>{"font.ttf"});
}

TEST_F(AtomicReplace, APrivateFileIsNeverCreatedThroughALinkNorOverAnything) {
    fs::create_symlink(outside / "planted", dir / "secret-key");
    EXPECT_EQ(create_private_file(dir / "secret-key", "key"), std::errc::file_exists);
    EXPECT_FALSE(fs::exists(outside / "planted"));
    EXPECT_TRUE(fs::is_symlink(dir / "secret-key"));
    fs::remove(dir / "secret-key");
    EXPECT_FALSE(create_private_file(dir / "secret-key", "key"));
    EXPECT_EQ(mode_of(dir / "secret-key"), 0600u);
    EXPECT_EQ(create_private_file(dir / "secret-key", "other"), std::errc::file_exists);
    EXPECT_EQ(test::read_all(dir / "secret-key"), "key");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"secret-key"});
}

TEST_F(AtomicReplace, TheSweepRemovesOnlyTheProductsOldTemporaryFiles) {
    struct Case {
        std::string name;
        bool old;
        bool removed;
    } const cases[] = {
        {std::string(kTempPrefix) + "0123456789abcdef", true, true},
        {std::string(kTempPrefix) + "fedcba9876543210", false, false},  // another process may be filling it
        {"zelk-sync.json.tmp", true, true},
        {".Inter.ttf.partial-Ab12Cd", true, true},
        {".zelk.update-Xy34Zw", true, true},
        {"zelk-sync.json", true, false},
        {"Inter.ttf", true, false},
        {"notes.tmp", true, false},
    };
    for (const auto& c : cases) {
        test::write_file(dir / c.name, "x");
        if (c.old) {
            struct utimbuf two_days_ago {};
            two_days_ago.actime = two_days_ago.modtime = ::time(nullptr) - 2 * 86400;
            ASSERT_EQ(::utime((dir / c.name).c_str(), &two_days_ago), 0);
        }
    }
    // A link of the product's name is left alone: the sweep never acts through links.
    fs::create_symlink(outside / "kept", dir / (std::string(kTempPrefix) + "link"));
    test::write_file(outside / "kept", "kept");
    fs::create_directory(dir / (std::string(kTempPrefix) + "folder"));

    EXPECT_EQ(remove_stale_temp_files(dir, std::chrono::hours(24)), 4u);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_symlink(dir / (std::string(kTempPrefix) + "link")));
    EXPECT_EQ(test::read_all(outside / "kept"), "kept");
    EXPECT_EQ(remove_stale_temp_files(tmp / "missing", std::chrono::hours(24)), 0u);
}

}  // namespace
}  // namespace zelk::platform
