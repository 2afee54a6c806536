#include "platform/linked_fonts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/font_change.h"
#include "platform/font_folders.h"
#include "platform/fontconfig_snippet.h"
#include "support/font_env.h"
#include "support/tiny_font.h"

namespace zelk::platform {
namespace {

using test::FontEnv;

TEST(LinkedFonts, LinkNameComesFromTheFontId) {
    struct Case {
        std::string id;
        const char* file;
        std::string name;
    };
    const std::string hash(64, 'a');
    const Case cases[] = {
        {hash, "/f/Inter.TTF", hash + ".ttf"},
        {hash + "#2", "/f/Set.ttc", hash + ".ttc"},
        {"plain-id_1", "/f/noext", "plain-id_1"},
        {"x", "/f/a.we!rd", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(font_link_name(c.id, c.file), c.name) << c.id;

    for (const char* unsafe : {"../../etc/passwd", ".hidden", "a/b", ""}) {
        auto name = font_link_name(unsafe, "/f/a.otf");
        EXPECT_EQ(name.rfind("id-", 0), 0u) << unsafe;
        EXPECT_EQ(name.find('/'), std::string::npos) << unsafe;
        EXPECT_EQ(name.size(), 3u + 64u + 4u) << unsafe;
    }
    EXPECT_NE(font_link_name("a/b", "/f/a.otf"), font_link_name("a_b", "/f/a.otf"));
}

// Only files fontconfig could read a face from are linked; the check never waits on a FIFO.
TEST(LinkedFonts, LoadableFontFilesAreThoseWithAFormatAndAFace) {
    char folder_template[] = "/tmp/zelk-loadable-XXXXXX";
    const std::filesystem::path dir = mkdtemp(folder_template);
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    };
    std::string dejavu;
    {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        dejavu.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(dejavu.size(), 1000u);
    ASSERT_EQ(mkfifo((dir / "fifo.ttf").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", (dir / "link.ttf").c_str()), 0);
    const struct {
        std::filesystem::path file;
        bool loadable;
    } cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true},
        {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", true},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", true},
        {"/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", true},
        {dir / "link.ttf", true},
        {write("junk.ttf", "nope"), false},
        {write("empty.ttf", ""), false},
        {write("header-only.ttf", dejavu.substr(0, 12)), false},
        {write("text.otf", std::string(4096, 'a')), false},
        {dir / "fifo.ttf", false},
        {dir, false},
        {dir / "missing.ttf", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_loadable_font_file(c.file), c.loadable) << c.file;
    std::filesystem::remove_all(dir);
}

TEST(LinkedFonts, LoginLinkIsSeenByOtherProgramsUntilUnlinked) {
    FontEnv env;
    auto font = env / "lib/Alpha.ttf";
    std::filesystem::create_directories(font.parent_path());
    ASSERT_TRUE(test::make_tiny_font(font, "ZelkAlpha"));
    ASSERT_FALSE(test::fc_lists_family(env.vars(), "ZelkAlpha"));

    ASSERT_TRUE(link_font(FontLinkFolder::Login, "aa11", font).ok());
    broadcast_font_change(login_fonts_dir());
    EXPECT_EQ(login_fonts_dir(), env / "runtime/com.zelk.ombrix/fonts");
    EXPECT_TRUE(std::filesystem::is_symlink(login_fonts_dir() / "aa11.ttf"));
    EXPECT_TRUE(std::filesystem::exists(env / "config/fontconfig/conf.d" / kFontconfigSnippetName));
    EXPECT_TRUE(test::fc_lists_family(env.vars(), "ZelkAlpha"));

    ASSERT_TRUE(unlink_font(FontLinkFolder::Login, "aa11", font).ok());
    broadcast_font_change(login_fonts_dir());
    EXPECT_FALSE(std::filesystem::exists(login_fonts_dir() / "aa11.ttf"));
    EXPECT_FALSE(test::fc_lists_family(env.vars(), "ZelkAlpha"));
}

TEST(LinkedFonts, UserLinkLivesInTheUserFontFolder) {
    FontEnv env;
    auto font = env / "Beta.ttf";
    ASSERT_TRUE(test::make_tiny_font(font, "ZelkBeta"));
    ASSERT_TRUE(link_font(FontLinkFolder::User, "bb22", font).ok());
    broadcast_font_change(user_fonts_dir());
    EXPECT_EQ(user_fonts_dir(), env / "data/fonts/com.zelk.ombrix");
    EXPECT_TRUE(test::fc_lists_family(env.vars(), "ZelkBeta"));
    ASSERT_TRUE(unlink_font(FontLinkFolder::User, "bb22", font).ok());
    broadcast_font_change(user_fonts_dir());
    EXPECT_FALSE(test::fc_lists_family(env.vars(), "ZelkBeta"));
}

TEST(LinkedFonts, OneLinkPerFileUntilTheLastUserLeaves) {
    FontEnv env;
    auto font = env / "Gamma.ttf";
    ASSERT_TRUE(test::make_tiny_font(font, "ZelkGamma"));
    const std::string face0(64, 'c');
    const std::string face1 = face0 + "#1";
    ASSERT_TRUE(link_font(FontLinkFolder::Login, face0, font).ok());
    ASSERT_TRUE(link_font(FontLinkFolder::Login, face0, font).ok());
    ASSERT_TRUE(link_font(FontLinkFolder::Login, face1, font).ok());
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(login_fonts_dir())) entries += e.is_symlink();
    EXPECT_EQ(entries, 1u);

    ASSERT_TRUE(unlink_font(FontLinkFolder::Login, face0, font).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(login_fonts_dir() / (face0 + ".ttf")));
    ASSERT_TRUE(unlink_font(FontLinkFolder::Login, face1, font).ok());
    EXPECT_FALSE(std::filesystem::exists(login_fonts_dir() / (face0 + ".ttf")));
    // Unlinking again finds nothing to do.
    EXPECT_TRUE(unlink_font(FontLinkFolder::Login, face1, font).ok());
}

TEST(LinkedFonts, RefusesWhatIsNotAFontOrNotALink) {
    FontEnv env;
    auto junk = env / "junk.ttf";
    { std::ofstream(junk) << "not a font"; }
    EXPECT_FALSE(link_font(FontLinkFolder::Login, "dd", junk).ok());
    EXPECT_FALSE(link_font(FontLinkFolder::Login, "dd", env / "missing.ttf").ok());
    EXPECT_FALSE(link_font(FontLinkFolder::Login, "dd", env.root()).ok());

    auto font = env / "Delta.ttf";
    ASSERT_TRUE(test::make_tiny_font(font, "ZelkDelta"));
    ASSERT_TRUE(link_font(FontLinkFolder::Login, "dd", font).ok());
    auto link = login_fonts_dir() / "dd.ttf";
    std::filesystem::remove(link);
    std::filesystem::create_directory(link);
    EXPECT_FALSE(unlink_font(FontLinkFolder::Login, "dd", font).ok());
    EXPECT_TRUE(std::filesystem::is_directory(link));
    EXPECT_FALSE(link_font(FontLinkFolder::Login, "dd", font).ok());
}

TEST(LinkedFonts, MovedFileIsRelinked) {
    FontEnv env;
    auto first = env / "Eps.ttf";
    auto moved = env / "moved/Eps.ttf";
    ASSERT_TRUE(test::make_tiny_font(first, "ZelkEps"));
    std::filesystem::create_directories(moved.parent_path());
    std::filesystem::copy_file(first, moved);
    ASSERT_TRUE(link_font(FontLinkFolder::Login, "ee", first).ok());
    ASSERT_TRUE(link_font(FontLinkFolder::Login, "ee", moved).ok());
    EXPECT_EQ(std::filesystem::read_symlink(login_fonts_dir() / "ee.ttf"), moved);
}

TEST(FontFolders, LoginFolderFallsBackToAPrivateTempFolder) {
    FontEnv env;
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(login_fonts_dir(),
              std::filesystem::temp_directory_path() / ("com.zelk.ombrix-" + std::to_string(getuid())) / "fonts");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(user_fonts_dir(), env / "home/.local/share/fonts/com.zelk.ombrix");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(fontconfig_user_confd(), env / "home/.config/fontconfig/conf.d");
}

TEST(FontFolders, PrivateFolderMustBeOursAndClosed) {
    FontEnv env;
    auto dir = env / "priv/fonts";
    ASSERT_TRUE(create_font_folder(dir, true).ok());
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto open_dir = env / "open/fonts";
    std::filesystem::create_directories(open_dir);
    chmod((env / "open").c_str(), 0755);
    auto r = create_font_folder(open_dir, true);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().display().find("not private"), std::string::npos);
}

TEST(FontconfigSnippet, NamesTheFolderEscapedAndIsWrittenOnce) {
    FontEnv env;
    auto text = fontconfig_dir_snippet("/run/a&b<c>");
    EXPECT_NE(text.find("<dir>/run/a&amp;b&lt;c&gt;</dir>"), std::string::npos);
    ASSERT_TRUE(ensure_fontconfig_dir_snippet("/run/x").ok());
    auto file = env / "config/fontconfig/conf.d" / kFontconfigSnippetName;
    auto stamp = std::filesystem::last_write_time(file);
    std::filesystem::last_write_time(file, stamp - std::chrono::hours(1));
    ASSERT_TRUE(ensure_fontconfig_dir_snippet("/run/x").ok());
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp - std::chrono::hours(1));
    ASSERT_TRUE(ensure_fontconfig_dir_snippet("/run/y").ok());
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("<dir>/run/y</dir>"), std::string::npos);
}

}  // namespace
}  // namespace zelk::platform
