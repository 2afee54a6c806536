/*
 * Runs the whole update path on a copy of a real executable: stage the bytes, verify their
 * signature, install. Signers supplies the new package and two signing keys, InstalledProgram a
 * fresh target for each attempt, and update joins them in that fixed order. The tests then look at
 * the program's bytes, its permissions and its folder, to show that a refused or failed update
 * leaves the old program alone.
 */
#include "updater/staged_package.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "signing_key.h"
#include "support/files.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace zelk::updater {
namespace {

namespace fs = std::filesystem;
using test::read_all;

// A copy of a real executable in a folder of its own, as the running program would be.
struct InstalledProgram {
    test::TempDir dir;
    fs::path exe = dir / "zelk";
    std::string old_bytes;

    InstalledProgram() {
        fs::copy_file("/usr/bin/true", exe);
        old_bytes = read_all(exe);
    }
    std::vector<std::string> folder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        return names;
    }
};

// Stages `bytes` beside `exe`, checks them against `signature` and installs them.
Status update(const fs::path& exe, const std::string& bytes, const std::string& signature, const MinisignKey& key) {
    // Each step returns early with its error, so install is reached only after verify_package has
    // accepted the staged bytes.
    ZELK_TRY(auto package, StagedPackage::create(exe));
    ZELK_CHECK(package.append(bytes));
    ZELK_CHECK(verify_package(package, signature, key));
    return package.install();
}

// The accepted key is read from maker's public key, so a signature by other is well formed but
// must be refused. The package is also written to a file because signing takes a path, while
// update takes the bytes.
struct Signers {
    test::TempDir dir;
    test::SigningKey maker, other;
    fs::path package = dir / "zelk-new";
    std::string bytes = read_all("/usr/bin/false");
    MinisignKey key;

    Signers() {
        test::write_file(package, bytes);
        key = parse_minisign_key(maker.pubkey_config()).value();
    }
};

TEST(InstallUpdate, OnlyAVerifiedPackageReplacesTheProgram) {
    Signers s;
    const std::string good = s.maker.sign(s.package);
    const std::string by_other = s.other.sign(s.package);
    std::string flipped_id = test::key_id_of(good);
    // Flipping one bit guarantees an id different from maker's, while the signature itself stays
    // the one maker made.
    flipped_id[0] = static_cast<char>(flipped_id[0] ^ 1);
    const std::string no_match = "the update package does not match its signature";
    const std::string other_id = "the update was signed with key " + key_id_text([&] {
        KeyId id{};
        std::copy(flipped_id.begin(), flipped_id.end(), id.begin());
        return id;
    }()) + ", not with the update key " + key_id_text(s.key.key_id);

    // Errors are compared by their beginning, so the case signed by another key can leave out the
    // generated ids. In the case that claims maker's id, the id check passes and the signature
    // itself has to fail. Index 2 is the third line of a minisign signature, the trusted comment.
    struct {
        const char* label;
        std::string bytes;
        std::string signature;
        std::string error;  // empty: installed
    } const cases[] = {
        {"good signature", s.bytes, good, ""},
        {"signed by another key", s.bytes, by_other, "the update was signed with key "},
        {"another key's signature claiming the key id", s.bytes, test::with_key_id(by_other, test::key_id_of(good)), no_match},
        {"altered package", s.bytes + "x", good, no_match},
        {"truncated package", s.bytes.substr(0, 100), good, no_match},
        {"wrong key id", s.bytes, test::with_key_id(good, flipped_id), other_id},
        {"unsigned", s.bytes, "", "the update package is not signed"},
        {"legacy signature", s.bytes, s.maker.sign(s.package, true),
         "the update signature is in the legacy form; only prehashed signatures are accepted"},
        {"altered trusted comment", s.bytes,
         test::edited_signature(good, [](auto& lines) { lines[2] = "trusted comment: zelk 9.9.9"; }),
         "the update signature's trusted comment does not match its signature"},
    };
    for (const auto& c : cases) {
        InstalledProgram program;
        // Opened before the update, so it stays tied to the old file. If install wrote into that
        // file instead of putting a new one in its place, the read further down would return the
        // new bytes.
        std::ifstream running(program.exe, std::ios::binary);  // the program as it runs
        auto result = update(program.exe, c.bytes, c.signature, s.key);
        // Staging happens beside the program, so a leftover staged file would show here, after
        // success and failure alike.
        EXPECT_EQ(program.folder(), std::vector<std::string>{"zelk"}) << c.label << ": nothing else is left behind";
        if (c.error.empty()) {
            ASSERT_TRUE(result.ok()) << c.label << ": " << result.error().display();
            EXPECT_EQ(read_all(program.exe), c.bytes) << c.label;
            // The new file must be executable for everyone; a staged file left readable by its
            // owner alone would fail here.
            EXPECT_EQ(fs::status(program.exe).permissions() & fs::perms::all, fs::perms(0755)) << c.label;
            std::string old(std::istreambuf_iterator<char>(running), {});
            EXPECT_EQ(old, program.old_bytes) << c.label << ": the running program keeps its old file";
            continue;
        }
        ASSERT_FALSE(result.ok()) << c.label;
        EXPECT_TRUE(result.error().display().starts_with(c.error)) << c.label << ": " << result.error().display();
        EXPECT_EQ(read_all(program.exe), program.old_bytes) << c.label;
    }
}

TEST(InstallUpdate, AFolderThatCannotBeWrittenKeepsTheOldProgram) {
    Signers s;
    InstalledProgram program;
    // Must stay alive until the checks are done, because it keeps the folder read-only. The test
    // is skipped where such a folder cannot be set up.
    test::ReadOnlyFile read_only(program.dir.path());
    if (!read_only.made()) GTEST_SKIP() << "cannot make a read-only folder: " << read_only.failure();
    auto result = update(program.exe, s.bytes, s.maker.sign(s.package), s.key);
    ASSERT_FALSE(result.ok());
    // The ending is the system's text for a read-only file system, which differs from the one for
    // missing permissions.
    EXPECT_EQ(result.error().display(), "update cannot replace " + program.exe.string() + ": Read-only file system");
    EXPECT_EQ(read_all(program.exe), program.old_bytes);
    EXPECT_EQ(program.folder(), std::vector<std::string>{"zelk"});
}

}  // namespace
}  // namespace zelk::updater
