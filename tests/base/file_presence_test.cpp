#include "base/file_presence.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zelk::base {
namespace {

namespace fs = std::filesystem;

struct Tree {
    test::TempDir dir;
    Tree() {
        fs::create_directories(dir / "fonts" / "sub");
        std::ofstream(dir / "fonts" / "a.ttf") << "a";
        std::ofstream(dir / "fonts" / "sub" / "b.ttf") << "b";
        fs::create_symlink(dir / "fonts" / "a.ttf", dir / "fonts" / "link.ttf");
        fs::create_symlink(dir / "fonts" / "nowhere.ttf", dir / "fonts" / "dangling.ttf");
        fs::create_symlink(dir / "fonts" / "sub", dir / "fonts" / "linked-folder");
    }
    std::string at(const std::string& relative) const { return (dir.path() / relative).string(); }
};

TEST(FilePresence, AnswersFromFolderListings) {
    Tree t;
    struct Case {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {t.at("fonts/a.ttf"), true},
        {t.at("fonts/sub/b.ttf"), true},
        {t.at("fonts/gone.ttf"), false},
        {t.at("fonts/A.ttf"), false},  // names are compared as they are
        {t.at("fonts/sub/a.ttf"), false},
        {t.at("fonts/none/x.ttf"), false},         // its folder is gone
        {t.at("fonts/none/deeper/x.ttf"), false},  // and so is every folder below it
        {t.at("fonts/a.ttf/x.ttf"), false},        // a file is no folder
        {t.at("fonts/link.ttf"), true},
        {t.at("fonts/dangling.ttf"), false},  // a link counts by what it leads to
        {t.at("fonts/linked-folder/b.ttf"), true},
        {t.at("fonts/sub/"), true},
        {"/", true},
        {"relative.ttf", true},  // nothing to judge it against
        {"", true},
    };
    FilePresence shared;
    for (const auto& c : cases) {
        EXPECT_EQ(shared.exists(c.path), c.exists) << c.path << " (one instance for all paths)";
        FilePresence fresh;
        EXPECT_EQ(fresh.exists(c.path), c.exists) << c.path << " (a fresh instance)";
    }
}

// One instance answers one list: a folder is listed once and its answers are kept.
TEST(FilePresence, ListsAFolderOnce) {
    Tree t;
    FilePresence files;
    ASSERT_TRUE(files.exists(t.at("fonts/a.ttf")));
    fs::remove(t.dir / "fonts" / "sub" / "b.ttf");
    EXPECT_FALSE(files.exists(t.at("fonts/sub/b.ttf")));  // first asked after the removal
    fs::remove(t.dir / "fonts" / "a.ttf");
    EXPECT_TRUE(files.exists(t.at("fonts/a.ttf")));
    EXPECT_FALSE(FilePresence().exists(t.at("fonts/a.ttf")));
}

}  // namespace
}  // namespace zelk::base
