/*
 * Installs and uninstalls tiny generated fonts in the three scopes and checks the traces they
 * leave: the link in a font folder, the entry in the registration store, and whether other
 * programs list the font. A temporary font has a link only, a permanent one a link and an entry,
 * and a process font is not seen outside this process. Failed installs must leave nothing behind.
 */
#include "activation/engine.h"

#include <gtest/gtest.h>
#include <cstdlib>

#include <fstream>

#include "base/json.h"
#include "platform/linked_fonts.h"
#include "platform/registration_store.h"
#include "support/font_env.h"
#include "support/small_disk.h"
#include "support/tiny_font.h"

namespace zelk::activation {
namespace {

using test::FontEnv;

// A missing store gives null, which differs from the empty object left once the last entry is
// removed, so the tests can tell "never written" from "emptied".
Json store_json() {
    std::ifstream in(platform::registration_store_path());
    if (!in) return nullptr;
    return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

// Only the last extension is cut, so "Sans.Display.otf" keeps its first dot, and a leading dot
// starts no extension. A trailing "/" or "/." is ignored. Paths without a usable name, such as
// "/", ".." or one whose bytes are not valid UTF-8, fall back to "Font".
TEST(RegistrationValueName, FollowsTheFileStem) {
    const std::pair<std::string, std::string> cases[] = {
        {"/fonts/Inter-Bold.ttf", "Inter-Bold (OpenType)"},
        {"/fonts/Sans.Display.otf", "Sans.Display (OpenType)"},
        {"/fonts/.hidden", ".hidden (OpenType)"},
        {"/fonts/noext", "noext (OpenType)"},
        {"/fonts/name.", "name (OpenType)"},
        {"/fonts/Inter.ttf/", "Inter (OpenType)"},
        {"/fonts/Inter.ttf/.", "Inter (OpenType)"},
        {"/fonts/..", "Font (OpenType)"},
        {"/", "Font (OpenType)"},
        {"", "Font (OpenType)"},
        {"/fonts/bad\xff.ttf", "Font (OpenType)"},
        {"/fonts/Ünïcode.otf", "Ünïcode (OpenType)"},
        {"relative.woff2", "relative (OpenType)"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(registration_value_name(path), name) << path;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = (env_ / "lib/Inter-Bold.ttf").string();
        std::filesystem::create_directories(env_ / "lib");
        ASSERT_TRUE(test::make_tiny_font(font_, "ZelkEngine"));
    }
    bool others_see() const { return test::fc_lists_family(env_.vars(), "ZelkEngine"); }

    FontEnv env_;
    std::string font_;
    std::string id_ = std::string(64, 'e');
};

TEST_F(EngineTest, TemporaryIsSeenByOtherProgramsUntilUninstalled) {
    auto active = install_font(id_, font_, ActivationScope::Temporary);
    ASSERT_TRUE(active.ok()) << active.error().display();
    EXPECT_EQ(active->path, font_);
    EXPECT_EQ(active->scope, ActivationScope::Temporary);
    EXPECT_TRUE(others_see());
    EXPECT_TRUE(store_json().is_null());
    ASSERT_TRUE(uninstall_font(*active).ok());
    EXPECT_FALSE(others_see());
}

TEST_F(EngineTest, PermanentLinksAndRegistersThenUndoesBoth) {
    auto active = install_font(id_, font_, ActivationScope::Permanent);
    ASSERT_TRUE(active.ok()) << active.error().display();
    EXPECT_TRUE(others_see());
    EXPECT_EQ(store_json(), Json({{"Inter-Bold (OpenType)", font_}}));
    ASSERT_TRUE(uninstall_font(*active).ok());
    EXPECT_FALSE(others_see());
    // The entry is gone but the file stays, now an empty object.
    EXPECT_EQ(store_json(), Json::object());
    // Uninstalling again, value and link already gone, still succeeds.
    EXPECT_TRUE(uninstall_font(*active).ok());
}

TEST_F(EngineTest, PermanentUninstallKeepsAnotherFontsRegistration) {
    std::filesystem::create_directories(env_ / "other");
    // Both files have the stem Inter-Bold, so both installs use the same value name and the second
    // replaces the first one's entry.
    auto other = (env_ / "other/Inter-Bold.ttf").string();
    ASSERT_TRUE(test::make_tiny_font(other, "ZelkEngineOther"));
    auto mine = install_font(id_, font_, ActivationScope::Permanent);
    ASSERT_TRUE(mine.ok());
    auto theirs = install_font(std::string(64, 'f'), other, ActivationScope::Permanent);
    ASSERT_TRUE(theirs.ok());
    ASSERT_TRUE(uninstall_font(*mine).ok());
    // The entry holds the other font's path by now, so uninstalling the first font must leave it
    // alone.
    EXPECT_EQ(store_json(), Json({{"Inter-Bold (OpenType)", other}}));
}

TEST_F(EngineTest, PermanentFailsAndUndoesTheLoadWhenTheStoreIsUnusable) {
    auto store = platform::registration_store_path();
    std::filesystem::create_directories(store.parent_path());
    { std::ofstream(store) << "{broken"; }
    auto r = install_font(id_, font_, ActivationScope::Permanent);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), "cannot open the font registration store: Invalid argument");
    // A failed registration must leave no link either, or the font would stay visible without an
    // entry.
    EXPECT_FALSE(std::filesystem::exists(platform::font_link_folder(platform::FontLinkFolder::User) /
                                         platform::font_link_name(id_, font_)));
    EXPECT_FALSE(others_see());

    std::filesystem::remove(store);
    // A full disk under the configuration folder: the store reads as empty, its write fails.
    test::SmallDisk disk(1 << 20);
    // The broken-store half has been checked by now; only the full-disk half is skipped where the
    // disk cannot be mounted.
    if (!disk.mounted()) GTEST_SKIP() << disk.failure();
    // The store path follows XDG_CONFIG_HOME, so it is asked for again after the change. Its
    // folder is made before fill(), while there is still room.
    setenv("XDG_CONFIG_HOME", disk.path().c_str(), 1);
    store = platform::registration_store_path();
    std::filesystem::create_directories(store.parent_path());
    disk.fill();
    r = install_font(id_, font_, ActivationScope::Permanent);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display().rfind("cannot record the font registration: ", 0), 0u) << r.error().display();
    EXPECT_FALSE(others_see());
    // The failed write must not leave a partly written store.
    EXPECT_FALSE(std::filesystem::exists(store));
}

TEST_F(EngineTest, ProcessScopeStaysInThisProcess) {
    auto active = install_font(id_, font_, ActivationScope::Process);
    ASSERT_TRUE(active.ok());
    EXPECT_FALSE(others_see());
    ASSERT_TRUE(uninstall_font(*active).ok());
    // Unlike a permanent font, a process font can be unloaded only once; the second try is an
    // error.
    auto again = uninstall_font(*active);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().display(), "cannot unload the font from this program: " + font_);
}

TEST_F(EngineTest, FailureTextsNameThePathAsGiven) {
    // This file exists but is no font, so each scope fails with its own text, while a missing file
    // gives the same text in all three.
    auto junk = (env_ / "junk.ttf").string();
    { std::ofstream(junk) << "nope"; }
    auto gone = (env_ / "gone" / "font.ttf").string();
    struct Case {
        ActivationScope scope;
        std::string path, text;
    };
    const Case cases[] = {
        {ActivationScope::Process, junk, "cannot load the font into this program: " + junk},
        {ActivationScope::Temporary, junk, "cannot link the font into the session font folder: " + junk},
        {ActivationScope::Permanent, junk, "cannot link the font into the user font folder: " + junk},
        {ActivationScope::Process, gone, "font file is missing: " + gone},
        {ActivationScope::Temporary, gone, "font file is missing: " + gone},
        {ActivationScope::Permanent, gone, "font file is missing: " + gone},
    };
    for (const auto& c : cases) {
        auto r = install_font("junk", c.path, c.scope);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().display(), c.text);
    }
    // The failed permanent installs wrote no entry.
    EXPECT_TRUE(store_json().is_null());

    auto active = install_font(id_, font_, ActivationScope::Temporary);
    ASSERT_TRUE(active.ok());
    auto link = platform::font_link_folder(platform::FontLinkFolder::Login) / platform::font_link_name(id_, font_);
    // A directory under the link's name cannot be removed as a link, which forces the uninstall to
    // fail.
    std::filesystem::remove(link);
    std::filesystem::create_directory(link);
    auto r = uninstall_font(*active);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), "cannot remove the font's link from the session font folder: " + font_);
}

}  // namespace
}  // namespace zelk::activation
