/*
 * Checks that write_tray_icon leaves a complete PNG under the requested name, replaces a link
 * found there without touching its target, and refuses pixels that do not fit the stated size.
 * Successful writes are read back through gdk-pixbuf, so the file has to decode and not merely
 * exist.
 */
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <vector>

#include "support/temp_dir.h"
#include "tray/indicator.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

// Builds opaque RGBA pixels, four bytes each: size 32 gives 32 * 32 * 4 = 4096 bytes.
std::vector<std::uint8_t> red_square(int size) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < size * size; ++i) rgba.insert(rgba.end(), {220, 30, 30, 255});
    return rgba;
}

int png_width(const fs::path& file) {
    // A missing or undecodable file yields -1, which no real image has as its width, so the
    // caller's comparison fails cleanly.
    GdkPixbuf* read = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
    if (!read) return -1;
    const int width = gdk_pixbuf_get_width(read);
    g_object_unref(read);
    return width;
}

// The icon's folder and the one above it must be private to the user.
fs::path private_folder(const TempDir& tmp) {
    fs::permissions(tmp.path(), fs::perms::owner_all);
    fs::create_directories(tmp / "icons");
    fs::permissions(tmp / "icons", fs::perms::owner_all);
    return tmp / "icons";
}

TEST(TrayIconFile, IsWrittenWholeWithNothingLeftBeside) {
    TempDir tmp;
    const fs::path icon = private_folder(tmp) / "zelk-tray.png";
    auto written = tray::write_tray_icon(icon, red_square(32), 32);
    ASSERT_TRUE(written.ok()) << written.error().display();
    EXPECT_EQ(png_width(icon), 32);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(icon.parent_path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"zelk-tray.png"});
}

// Links planted at the icon's name or at a guessable temporary name beside it.
TEST(TrayIconFile, ALinkPlantedAtItsNameIsReplacedNeverFollowed) {
    TempDir tmp;
    const fs::path icon = private_folder(tmp) / "zelk-tray.png";
    const fs::path target = tmp / "elsewhere.png";
    // The target does not exist, so both links dangle. Writing through either one would create it,
    // which is what the check on the target detects.
    fs::create_symlink(target, icon);
    fs::create_symlink(target, icon.string() + ".part");
    ASSERT_TRUE(tray::write_tray_icon(icon, red_square(16), 16).ok());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::is_symlink(icon));
    EXPECT_EQ(png_width(icon), 16);
}

TEST(TrayIconFile, PixelsOfTheWrongSizeAreRefused) {
    TempDir tmp;
    // 8 * 8 * 4 = 256 bytes are passed where a 16 pixel square needs 1024.
    EXPECT_FALSE(tray::write_tray_icon(tmp / "zelk-tray.png", red_square(8), 16).ok());
    EXPECT_FALSE(fs::exists(tmp / "zelk-tray.png"));
}

}  // namespace
}  // namespace zelk::test
