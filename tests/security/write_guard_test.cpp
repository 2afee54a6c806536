// The write-path guard over a temp tree with links, real system folders and stand-ins for the
// Startup and Windows folders; a refused call leaves the tree as it was.
#include "security/write_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::security {
namespace {

namespace fs = std::filesystem;

std::set<std::string> listing(const fs::path& root) {
    std::set<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        out.insert(it->path().string());
    }
    return out;
}

struct GuardCase {
    const char* label;
    const char* input;   // "@" stands for the temp tree
    const char* answer;  // "= " and the canonical path, or the error text ("@" as above)
};

std::string at_root(std::string text, const std::string& root) {
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size())) text.replace(at, 1, root);
    return text;
}

TEST(WriteGuard, Table) {
    test::TempDir tmp;
    const fs::path root = fs::canonical(tmp.path());
    fs::create_directories(root / "out");
    test::write_file(root / "out" / "a.css", "a");
    fs::create_directories(root / "Export" / "BIN");
    fs::create_directories(root / "Fonts");
    fs::create_directories(root / "config" / "autostart");
    fs::create_directories(root / "Windows" / "Temp");
    fs::create_directories(root / "AppData" / "Start Menu" / "Programs" / "Startup");
    fs::create_directory_symlink(root / "out", root / "outlink");
    fs::create_symlink(root / "out" / "a.css", root / "alink");
    fs::create_symlink("/etc/zelk-guard-test.conf", root / "to-etc");
    fs::create_symlink("config/autostart/zelk.desktop", root / "to-autostart");
    fs::create_symlink(root / "hop2", root / "hop1");
    fs::create_symlink("hop3", root / "hop2");
    fs::create_symlink(root / "out" / "fresh.css", root / "hop3");
    fs::create_symlink(root / "loop2", root / "loop1");
    fs::create_symlink(root / "loop1", root / "loop2");
    fs::create_symlink(root / "nowhere" / "x.css", root / "to-nowhere");

    WritePlaces places;
    places.system_folders = {"/lib", "/dev"};
    places.startup_folder = root / "config" / "autostart";
    places.windows_folder = root / "Windows";

    const GuardCase cases[] = {
        {"relative", "fonts/out.css", "path must be absolute"},
        {"empty", "", "path must be absolute"},
        {"existing file", "@/out/a.css", "= @/out/a.css"},
        {"existing folder, trailing slash", "@/out/", "= @/out"},
        {"new file under an existing parent", "@/out/new.css", "= @/out/new.css"},
        {"new file under a linked parent", "@/outlink/new.css", "= @/out/new.css"},
        {"relative steps", "@/Fonts/../out/./new.css", "= @/out/new.css"},
        {"link to an existing file", "@/alink", "= @/out/a.css"},
        {"chain of dangling links", "@/hop1", "= @/out/fresh.css"},
        {"missing parent", "@/new/deeper/out.css", "parent directory does not exist"},
        {"dangling link into a missing folder", "@/to-nowhere", "parent directory does not exist"},
        {"link loop", "@/loop1", "io error: Too many levels of symbolic links (os error 40)"},
        {"folder named BIN, any case", "@/Export/BIN/fonts.css", "refused write to system path: @/Export/BIN/fonts.css"},
        {"Library needs its slash", "@/Fonts/Library.css", "= @/Fonts/Library.css"},
        {"/etc as a folder", "/etc", "refused write to system path: /etc"},
        {"/etc as typed", "/etc/", "refused write to system path: /etc/"},
        {"/usr as a folder", "/usr", "refused write to system path: /usr"},
        {"a file in /etc", "/etc/zelk-guard-test.conf", "refused write to system path: /etc/zelk-guard-test.conf"},
        {"dangling link into /etc", "@/to-etc", "refused write to system path: @/to-etc"},
        {"system folder by prefix", "/dev/shm/x.css", "refused write to system path: /dev/shm/x.css"},
        {"system folder itself", "/dev", "refused write to system path: /dev"},
        {"prefix is a whole folder", "/devices-zelk", "= /devices-zelk"},
        {"autostart folder", "@/config/autostart/x.desktop", "refused write to Startup folder"},
        {"autostart folder itself", "@/config/autostart", "refused write to Startup folder"},
        {"dangling link into autostart", "@/to-autostart", "refused write to Startup folder"},
        {"Start Menu fragment", "@/AppData/Start Menu/Programs/Startup/x.lnk", "refused write to Startup folder"},
        {"Windows folder", "@/Windows/Temp/x", "refused write to Windows directory: @/Windows/Temp/x"},
        {"Windows folder itself", "@/Windows", "refused write to Windows directory: @/Windows"},
    };
    const auto before = listing(root);
    for (const auto& c : cases) {
        const std::string input = at_root(c.input, root.string());
        const std::string answer = at_root(c.answer, root.string());
        auto r = guard_write_path(input, places);
        if (answer.starts_with("= ")) {
            ASSERT_TRUE(r.ok()) << c.label << ": " << r.error().display();
            EXPECT_EQ(r->string(), answer.substr(2)) << c.label;
        } else {
            ASSERT_FALSE(r.ok()) << c.label << ": " << r->string();
            EXPECT_EQ(r.error().display(), answer) << c.label;
        }
    }
    EXPECT_EQ(listing(root), before);
}

TEST(WriteGuard, TheVerdictHoldsForTheDescriptorWhateverThePathBecomes) {
    test::TempDir tmp;
    const fs::path root = fs::canonical(tmp.path());
    WritePlaces places;
    places.startup_folder = root / "config" / "autostart";
    fs::create_directories(places.startup_folder);
    fs::create_directories(root / "out");
    fs::create_symlink(places.startup_folder, root / "to-autostart");

    auto target = guard_write_target((root / "out" / "x.desktop").string(), places);
    ASSERT_TRUE(target.ok()) << target.error().display();
    EXPECT_EQ(target->path(), root / "out" / "x.desktop");
    auto folder = guard_open_folder((root / "site" / "fonts").string(), places);
    ASSERT_TRUE(folder.ok()) << folder.error().display();
    EXPECT_EQ(folder->path, root / "site" / "fonts");
    // Both folders swapped for links into the refused folder after the verdict.
    fs::rename(root / "out", root / "out-moved");
    fs::create_directory_symlink(places.startup_folder, root / "out");
    fs::rename(root / "site", root / "site-moved");
    fs::create_directory_symlink(places.startup_folder, root / "site");
    for (int fd : {target->folder.fd.get(), folder->fd.get()}) {
        int file = ::openat(fd, "x.desktop", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
    }
    EXPECT_TRUE(fs::exists(root / "out-moved" / "x.desktop"));
    EXPECT_TRUE(fs::exists(root / "site-moved" / "fonts" / "x.desktop"));
    EXPECT_TRUE(fs::is_empty(places.startup_folder));

    // Judged afresh, the same texts are refused; nothing is created in the refused folder.
    struct Case {
        std::string path;
        bool folder;
    } const cases[] = {
        {(root / "out" / "x.desktop").string(), false},
        {(root / "site" / "fonts").string(), true},
        {(root / "to-autostart" / "new" / "deeper").string(), true},
    };
    for (const auto& c : cases) {
        auto r = c.folder ? guard_open_folder(c.path, places).ok() : guard_write_target(c.path, places).ok();
        EXPECT_FALSE(r) << c.path;
    }
    EXPECT_TRUE(fs::is_empty(places.startup_folder));
}

TEST(WriteGuard, NulInsideThePathIsRefused) {
    // The system calls would stop at the NUL and judge "/tmp" instead of the whole text.
    auto r = guard_write_path(std::string("/tmp\0/etc/passwd", 16), {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), "io error: Invalid argument (os error 22)");
}

TEST(WriteGuard, RefusalsKindIsABareMessage) {
    auto r = guard_write_path("/etc/x", {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, base::ErrorKind::Message);
}

}  // namespace
}  // namespace zelk::security
