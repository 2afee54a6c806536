/*
 * Exercises read_bounded_file and read_bounded_file_if_present on real files in a temporary
 * folder. Each refusal is compared with the full error text, which names the path as it was asked
 * for, and files within the cap must come back byte for byte. The two functions differ on a
 * missing file: the first reports an error, the second succeeds with an empty optional.
 */
#include "base/bounded_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::base {
namespace {

namespace fs = std::filesystem;
using zelk::test::write_file;

// 1048576 bytes; the expected messages below spell this number out, so both must change together.
constexpr std::uintmax_t kCap = 1 << 20;

// Every hostile stand-in for a file is refused at once, before a byte of it is held: a FIFO
// with no writer would block a plain open forever, /dev/zero never ends, a sparse file costs
// nothing on disk but gigabytes read.
TEST(ReadBoundedFile, RefusesWhatIsNotASmallRegularFile) {
    test::TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero-link");
    fs::create_symlink(dir / "fifo", dir / "fifo-link");
    {
        std::ofstream sparse(dir / "sparse", std::ios::binary);
    }
    // 3 GiB, or 3221225472 bytes. The shift is done in off_t because 3 << 30 does not fit a 32-bit
    // int.
    ASSERT_EQ(truncate((dir / "sparse").c_str(), off_t{3} << 30), 0);
    write_file(dir / "one-over", std::string(kCap + 1, 'x'));
    fs::create_directory(dir / "folder");

    struct Case {
        const char* name;
        std::string tail;
    };
    const Case cases[] = {
        {"fifo", ": not a regular file"},
        {"fifo-link", ": not a regular file"},
        {"zero-link", ": not a regular file"},
        {"folder", ": not a regular file"},
        {"sparse", ": file is larger than the 1048576-byte limit for it"},
        {"one-over", ": file is larger than the 1048576-byte limit for it"},
        {"missing", ": No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        auto r = read_bounded_file(dir / c.name, kCap);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().display(), "io error: " + (dir / c.name).string() + c.tail) << c.name;
    }
}

TEST(ReadBoundedFile, ReadsFilesUpToTheCapAndTellsAMissingOneApart) {
    test::TempDir dir;
    // Exactly kCap bytes must still be read; the `one-over` file above marks the first size that
    // is refused.
    const std::string exact(kCap, 'y');
    write_file(dir / "exact", exact);
    write_file(dir / "empty", "");
    fs::create_symlink(dir / "exact", dir / "link-to-exact");

    for (const char* name : {"exact", "link-to-exact"}) {
        auto r = read_bounded_file(dir / name, kCap);
        // The error text is evaluated only when the assertion fails, so error() is not called on a
        // success.
        ASSERT_TRUE(r.ok()) << name << ": " << r.error().display();
        EXPECT_EQ(*r, exact) << name;
    }
    auto empty = read_bounded_file(dir / "empty", kCap);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, "");

    auto missing = read_bounded_file_if_present(dir / "missing", kCap);
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());
}

}  // namespace
}  // namespace zelk::base
