/*
 * Checks SHA-256 hashing of memory and of files against fixed digests and against the system's
 * sha256sum. The incremental, one-call and file forms have to agree on the same lower-case hex.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::base {
namespace {

// The span only borrows the string. A temporary argument lives until the end of the calling
// statement, so the callee must read the bytes before it returns.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string digest(std::initializer_list<const char*> pieces) {
    Sha256 sha;
    for (const char* p : pieces) sha.update(bytes_of(p));
    return sha.hex();
}

TEST(Sha256, KnownDigestsWholeOrInPieces) {
    EXPECT_EQ(digest({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digest({"abc"}), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // An empty piece in the middle must leave the running state as it was.
    EXPECT_EQ(digest({"a", "", "bc"}), digest({"abc"}));
    // The one-call forms, over bytes and over text, give the same lower-case hex.
    EXPECT_EQ(sha256_hex(bytes_of("abc")), digest({"abc"}));
    EXPECT_EQ(sha256_hex(std::string_view("")), digest({}));
}

TEST(Sha256, HexIsTwoLowerCaseDigitsPerByte) {
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(hex_lower(bytes), "000fa0ff");
    EXPECT_EQ(hex_lower({}), "");
}

TEST(Sha256, FileDigestMatchesSha256sum) {
    test::TempDir dir;
    std::string content(3'000'000, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
    // The unnamed stream closes at the end of this statement, so the whole file is written before
    // it is hashed.
    std::ofstream(dir / "f.bin", std::ios::binary) << content;
    auto digest = file_sha256_hex(dir / "f.bin");
    ASSERT_TRUE(digest.ok());
    auto tool = test::run_process({"/usr/bin/sha256sum", (dir / "f.bin").string()});
    EXPECT_EQ(tool.out.substr(0, 64), digest.value());
    EXPECT_FALSE(file_sha256_hex(dir / "missing").ok());
}

}  // namespace
}  // namespace zelk::base
