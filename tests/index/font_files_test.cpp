/*
 * Checks which file names count as fonts and which files a folder walk returns. Most walk tests
 * build the same small Tree on disk, some add files to it, and then compare paths relative to the
 * root. The files hold a single "x", so the walk has to choose by name and not by content.
 */
#include "index/font_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "support/temp_dir.h"

namespace zelk::index {
namespace {

void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// Directory order depends on the file system, so the paths are sorted before they are compared
// with a fixed list.
std::vector<std::string> relative_sorted(const std::vector<fs::path>& files, const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.lexically_relative(root).string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FontFileName, ExtensionRule) {
    struct Case {
        const char* name;
        bool font;
    };
    // Case is ignored and only the last extension counts, so "font.ttf.bak" fails. A leading dot
    // starts a name, not an extension: ".ttf" fails but ".hidden.otf" passes.
    const Case cases[] = {
        {"ARIAL.TTF", true},     {"x.WoFf2", true},  {"a.otf", true},        {"a.ttc", true},
        {"a.woff", true},        {"a.dfont", true},  {"font.ttf.bak", false}, {".ttf", false},
        {"font", false},         {"..", false},      {"font.", false},        {"a.ttf2", false},
        {"a.tt", false},         {".hidden.otf", true}, {"a.b.TtC", true},    {"a.\xFFttf", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_font_file_name(c.name), c.font) << c.name;
}

struct Tree {
    // dir must be declared before root, since members are initialised in declaration order and
    // root is built from dir.
    test::TempDir dir;
    fs::path root = dir / "fonts";
    Tree() {
        touch(root / "top.ttf");
        touch(root / "notes.txt");
        touch(root / "sub" / "deep.OTF");
        touch(root / "sub" / "deeper" / "deepest.ttc");
        touch(dir / "elsewhere" / "outside.ttf");
        // Following the first link would list top.ttf twice over, and following the second would
        // bring in outside.ttf from beyond the root.
        fs::create_symlink(root / "top.ttf", root / "link.ttf");
        fs::create_directory_symlink(dir / "elsewhere", root / "linked-dir");
    }
};

TEST(CollectFontFiles, RecursiveTakesEveryDepthAndNoLinks) {
    Tree t;
    EXPECT_EQ(relative_sorted(collect_font_files(t.root, true), t.root),
              (std::vector<std::string>{"sub/deep.OTF", "sub/deeper/deepest.ttc", "top.ttf"}));
}

TEST(CollectFontFiles, NonRecursiveTakesDirectEntriesOnly) {
    Tree t;
    EXPECT_EQ(relative_sorted(collect_font_files(t.root, false), t.root), (std::vector<std::string>{"top.ttf"}));
}

TEST(CollectFontFiles, PathsAreTheRootJoinedWithTheEntry) {
    Tree t;
    for (const auto& f : collect_font_files(t.root, true)) {
        EXPECT_EQ(f.native().rfind(t.root.native() + "/", 0), 0u) << f;
    }
}

TEST(CollectFontFiles, EachFolderIsWalkedWholeBeforeItsSiblings) {
    Tree t;
    touch(t.root / "sub" / "more.ttf");
    touch(t.root / "sub2" / "x.ttf");
    touch(t.root / "sub2" / "y" / "z.ttf");
    touch(t.root / "last.ttf");
    auto files = collect_font_files(t.root, true);
    // Three fonts come from the Tree itself and four from the touch calls above.
    ASSERT_EQ(files.size(), 7u);
    // The closing slash keeps "sub/" from also matching paths in "sub2/".
    for (const char* folder : {"sub/", "sub2/", "sub/deeper/", "sub2/y/"}) {
        std::vector<size_t> at;
        for (size_t i = 0; i < files.size(); ++i) {
            if (files[i].lexically_relative(t.root).string().rfind(folder, 0) == 0) at.push_back(i);
        }
        ASSERT_FALSE(at.empty());
        // Positions without a gap span exactly their own count: 2, 3, 4 gives 4 - 2 + 1 = 3, but
        // 2, 3, 5 gives 4 for three files.
        EXPECT_EQ(at.back() - at.front() + 1, at.size()) << folder << " is not one run";
    }
}

TEST(CollectFontFiles, RootThatIsALinkIsWalked) {
    Tree t;
    fs::path link = t.dir / "root-link";
    fs::create_directory_symlink(t.root, link);
    // Results are taken relative to the link, so they must be spelled through it and not through
    // its target.
    EXPECT_EQ(relative_sorted(collect_font_files(link, true), link),
              (std::vector<std::string>{"sub/deep.OTF", "sub/deeper/deepest.ttc", "top.ttf"}));
}

TEST(CollectFontFiles, MissingRootOrFileRootYieldsNothing) {
    Tree t;
    EXPECT_TRUE(collect_font_files(t.dir / "missing", true).empty());
    EXPECT_TRUE(collect_font_files(t.root / "top.ttf", true).empty());
}

TEST(CollectFontFiles, UnreadableFolderCostsOnlyItsOwnFiles) {
    // Permission bits do not stop root from listing a folder, so the test could not fail the walk
    // there.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    Tree t;
    touch(t.root / "locked" / "hidden.ttf");
    fs::permissions(t.root / "locked", fs::perms::none);
    auto files = relative_sorted(collect_font_files(t.root, true), t.root);
    // Access comes back before the check, so the temporary folder can be cleaned up whatever the
    // result.
    fs::permissions(t.root / "locked", fs::perms::owner_all);
    EXPECT_EQ(files, (std::vector<std::string>{"sub/deep.OTF", "sub/deeper/deepest.ttc", "top.ttf"}));
}

}  // namespace
}  // namespace zelk::index
