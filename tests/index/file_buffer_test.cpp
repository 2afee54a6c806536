/*
 * Reads real temporary files through one FileBuffer again and again, because reuse is where stale
 * bytes or a wrong capacity would show. Each test writes a file, reads it and compares the content
 * or the error text, then looks at the capacity the buffer has kept. Limits, reserves and trimming
 * are checked through that capacity.
 */
#include "index/file_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace zelk::index {
namespace {

void write_file(const std::filesystem::path& p, const std::string& content) {
    // The temporary stream closes at the end of this statement, so the content is flushed before a
    // test reads the file.
    std::ofstream(p, std::ios::binary) << content;
}

std::string text(Bytes bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(FileBuffer, ReadsEachFileWholeWhateverCameBefore) {
    test::TempDir dir;
    const std::string big(3 << 20, 'b');  // past one huge page
    // Short files follow long ones on purpose: "tiny" comes after 3 MiB, so bytes left from an
    // earlier read would make the comparison fail.
    const std::string cases[] = {"small", big, "", "tiny", std::string(70000, 'x') + "end"};
    FileBuffer buffer;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto path = dir / ("f" + std::to_string(i));
        write_file(path, cases[i]);
        auto bytes = buffer.read(path);
        ASSERT_TRUE(bytes.ok()) << i;
        EXPECT_EQ(text(bytes.value()), cases[i]) << i;
    }
    EXPECT_GE(buffer.capacity(), big.size());
}

// A reserved buffer takes its space at the first read and keeps it; a bigger file still reads
// whole, and the reserve never passes the limit.
TEST(FileBuffer, ReservedBufferReadsWholeFilesAroundItsReserve) {
    test::TempDir dir;
    constexpr std::size_t kReserve = 1 << 20;
    // Sizes sit on both sides of the 1048576-byte reserve: 5 bytes more forces growth, 1 byte less
    // must fit.
    const std::string cases[] = {"tiny", std::string(kReserve + 5, 'r'), "", std::string(kReserve - 1, 's')};
    FileBuffer buffer(kMaxFontFileBytes, kReserve);
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto path = dir / ("r" + std::to_string(i));
        write_file(path, cases[i]);
        auto bytes = buffer.read(path);
        ASSERT_TRUE(bytes.ok()) << i;
        EXPECT_EQ(text(bytes.value()), cases[i]) << i;
        EXPECT_GE(buffer.capacity(), std::max(kReserve, cases[i].size())) << i;
    }
    // The limit of 1000 bytes is far below the reserve, so the capacity must stay within 64 KiB
    // instead of reaching 1 MiB.
    FileBuffer capped(1000, kReserve);
    write_file(dir / "small", "abc");
    EXPECT_EQ(text(capped.read(dir / "small").value()), "abc");
    EXPECT_LE(capped.capacity(), std::size_t{64} << 10);
}

TEST(FileBuffer, MissingFileAndFolderAreIoErrors) {
    test::TempDir dir;
    FileBuffer buffer;
    for (const auto& path : {dir / "missing.ttf", dir.path()}) {
        auto bytes = buffer.read(path);
        ASSERT_FALSE(bytes.ok()) << path;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(bytes.error().display().rfind("io error: ", 0), 0u) << bytes.error().display();
    }
}

// Nothing past the limit is read, whether the size is known up front or only while reading.
TEST(FileBuffer, ReadsUpToItsLimitAndNoFurther) {
    test::TempDir dir;
    constexpr std::size_t kLimit = 100 << 10;
    write_file(dir / "at-limit", std::string(kLimit, 'a'));
    write_file(dir / "past-limit", std::string(kLimit + 1, 'b'));
    struct Case {
        std::filesystem::path path;
        std::string error;  // "" when the read succeeds
    };
    // The limit is inclusive: 102400 bytes pass and 102401 fail. /dev/zero reports no useful size
    // and never ends, so only a check made while reading can stop it.
    const Case cases[] = {
        {dir / "at-limit", ""},
        {dir / "past-limit", "file too large: 102401 bytes or more, fonts are read up to 102400 bytes"},
        {"/dev/zero", "file too large: 102401 bytes or more, fonts are read up to 102400 bytes"},
    };
    FileBuffer buffer(kLimit);
    for (const auto& c : cases) {
        auto bytes = buffer.read(c.path);
        EXPECT_EQ(bytes.ok() ? "" : bytes.error().display(), c.error) << c.path;
        if (bytes.ok()) EXPECT_EQ(bytes.value().size(), kLimit);
    }
    EXPECT_LE(buffer.capacity(), kLimit + (64 << 10));
    // Trimming gives the whole space back, and the read after it proves that the buffer can still
    // allocate anew.
    buffer.trim(kLimit);
    EXPECT_EQ(buffer.capacity(), 0u);
    EXPECT_EQ(text(buffer.read(dir / "at-limit").value()), std::string(kLimit, 'a'));
}

}  // namespace
}  // namespace zelk::index
