#include "index/vault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/sha256.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::index {
namespace {
using zelk::test::read_all;
using zelk::test::write_file;

std::string sha_of(const std::string& s) {
    base::Sha256 sha;
    sha.update({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
    return sha.hex();
}

std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

platform::AppHandle handle_at(const fs::path& data) {
    platform::AppHandle app;
    app.app_data_dir = data;
    return app;
}

TEST(VaultDir, CreatedOnDemandAndStable) {
    test::TempDir dir;
    auto app = handle_at(dir / "deep" / "data");
    auto first = vault_dir(app);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value(), (dir / "deep" / "data" / "vault").string());
    EXPECT_TRUE(fs::is_directory(first.value()));
    EXPECT_EQ(vault_dir(app).value(), first.value());
}

TEST(VaultDir, Errors) {
    platform::AppHandle unresolved;
    unresolved.app_data_dir = AppError::message("no home");
    EXPECT_EQ(vault_dir(unresolved).error().display(), "app data dir unavailable: no home");

    test::TempDir dir;
    write_file(dir / "data", "a file where the folder should be");
    auto blocked = vault_dir(handle_at(dir / "data"));
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().display().rfind("io error: ", 0), 0u);
}

struct VaultCase : ::testing::Test {
    test::TempDir dir;
    fs::path vault = dir / "vault";
    fs::path source = dir / "src" / "Name.ttf";
    std::string font = "the font's bytes";
    void SetUp() override {
        fs::create_directories(vault);
        write_file(source, font);
    }
    Result<fs::path> copy() { return copy_font_into_vault(vault, source, "Name.ttf", sha_of(font)); }
};

TEST_F(VaultCase, FreshNameGetsAFullCopyAndNoLeftovers) {
    auto dest = copy();
    ASSERT_TRUE(dest.ok()) << dest.error().display();
    EXPECT_EQ(dest.value(), vault / "Name.ttf");
    EXPECT_EQ(read_all(dest.value()), font);
    EXPECT_EQ(listing(vault), (std::vector<std::string>{"Name.ttf"}));
}

TEST_F(VaultCase, SameFontAlreadyThereIsAnsweredWithoutCopying) {
    write_file(vault / "Name.ttf", font);
    auto before = fs::last_write_time(vault / "Name.ttf");
    EXPECT_EQ(copy().value(), vault / "Name.ttf");
    EXPECT_EQ(fs::last_write_time(vault / "Name.ttf"), before);
    EXPECT_EQ(listing(vault), (std::vector<std::string>{"Name.ttf"}));
}

TEST_F(VaultCase, DifferentFontOfThatNameIsKeptAndTheCopyTakesTheNextFreeName) {
    write_file(vault / "Name.ttf", "another font");
    write_file(vault / "Name (2).ttf", "yet another font");
    auto dest = copy();
    ASSERT_TRUE(dest.ok());
    EXPECT_EQ(dest.value(), vault / "Name (3).ttf");
    EXPECT_EQ(read_all(vault / "Name.ttf"), "another font");
    EXPECT_EQ(read_all(vault / "Name (2).ttf"), "yet another font");
    EXPECT_EQ(read_all(dest.value()), font);
    // Asking again finds the copy instead of making another.
    EXPECT_EQ(copy().value(), vault / "Name (3).ttf");
    EXPECT_EQ(listing(vault).size(), 3u);
}

TEST_F(VaultCase, FolderOfThatNameIsSteppedOver) {
    fs::create_directories(vault / "Name.ttf");
    EXPECT_EQ(copy().value(), vault / "Name (2).ttf");
}

TEST_F(VaultCase, SourceThatNoLongerHoldsTheFontIsRefusedAndLeavesNothing) {
    write_file(source, "changed since indexing");
    auto dest = copy();
    ASSERT_FALSE(dest.ok());
    EXPECT_EQ(dest.error().display(), "font file changed since it was indexed: " + source.string());
    EXPECT_TRUE(listing(vault).empty());
}

TEST_F(VaultCase, MissingSourceIsAnIoErrorAndLeavesNothing) {
    fs::remove(source);
    auto dest = copy();
    ASSERT_FALSE(dest.ok());
    EXPECT_EQ(dest.error().display().rfind("io error: ", 0), 0u);
    EXPECT_TRUE(listing(vault).empty());
}

}  // namespace
}  // namespace zelk::index
