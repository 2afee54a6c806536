// Revealing goes through zelk-cli, so each case gets a fresh process with its own bus and
// desktop folders; nothing reaches a real session.
#include "platform/reveal.h"

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "base/json.h"
#include "support/fake_file_manager.h"
#include "support/process.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& p, const std::string& text, bool executable = false) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    if (executable) chmod(p.c_str(), 0755);
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A desktop of its own: folders, and default programs that leave a trace when they run.
struct Desktop {
    TempDir dir;
    fs::path record = dir / "folder-handler.log";
    fs::path marker = dir / "script-ran";
    fs::path script = dir / "fonts dir" / "install fonts.sh";

    Desktop() {
        write_file(script, "#!/bin/sh\ntouch '" + marker.string() + "'\n", true);
        write_file(dir / "bin" / "folder-handler", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record.string() + "'\n",
                   true);
        auto apps = dir / "data" / "applications";
        write_file(apps / "zelk-test-folders.desktop",
                   "[Desktop Entry]\nType=Application\nName=Folders\nExec=" + (dir / "bin" / "folder-handler").string() +
                       " %u\nMimeType=inode/directory;\n");
        const std::string script_types =
            "application/x-shellscript;text/x-sh;text/plain;application/x-executable;application/octet-stream;";
        write_file(apps / "zelk-test-runner.desktop",
                   "[Desktop Entry]\nType=Application\nName=Runner\nExec=/bin/sh %f\nMimeType=" + script_types + "\n");
        std::string defaults = "[Default Applications]\ninode/directory=zelk-test-folders.desktop\n";
        for (std::string rest = script_types; !rest.empty();) {
            auto cut = rest.find(';');
            defaults += rest.substr(0, cut) + "=zelk-test-runner.desktop\n";
            rest.erase(0, cut + 1);
        }
        write_file(dir / "config" / "mimeapps.list", defaults);
    }

    std::map<std::string, std::string> env(const std::string& bus_address) const {
        return {{"HOME", dir.path()},
                {"XDG_DATA_HOME", dir / "data"},
                {"XDG_DATA_DIRS", (dir / "none").string() + ":/usr/share"},
                {"XDG_CONFIG_HOME", dir / "config"},
                {"XDG_CONFIG_DIRS", dir / "none"},
                {"XDG_CACHE_HOME", dir / "cache"},
                {"XDG_STATE_HOME", dir / "state"},
                {"APPDATA", dir / "roaming"},
                {"LOCALAPPDATA", dir / "local"},
                {"DBUS_SESSION_BUS_ADDRESS", bus_address}};
    }

    ProcessResult reveal(const fs::path& path, const std::string& bus_address) const {
        return run_cli_invoke(dir / "zelk", "reveal_in_explorer", Json{{"path", path.string()}}.dump(),
                              env(bus_address));
    }

    // The folder handler runs detached from zelk-cli; wait for its trace (local paths, not URIs).
    std::string wait_for_record() const {
        for (int i = 0; i < 300 && read_file(record).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return read_file(record);
    }

    std::string dead_bus() const { return "unix:path=" + (dir / "no-bus").string(); }
};

std::string uri(const fs::path& p) {
    std::string out = "file://";
    for (unsigned char ch : p.string()) {
        if (std::isalnum(ch) || std::string_view("/-._~").find(static_cast<char>(ch)) != std::string_view::npos) {
            out += static_cast<char>(ch);
        } else {
            out += fmt::format("%{:02X}", ch);
        }
    }
    return out;
}

TEST(Reveal, FileManagerShowsFoldersAndSelectsEverythingElse) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    FakeFileManager fm(bus.address());
    ASSERT_TRUE(fm.started()) << fm.failure();
    Desktop desktop;
    auto folder = desktop.script.parent_path();
    auto font = desktop.dir / "100% fonts" / "a#b.ttf";
    write_file(font, "not really a font");
    auto link = desktop.dir / "link to folder";
    fs::create_directory_symlink(folder, link);

    struct Case {
        fs::path path;
        std::string method;
    };
    const std::vector<Case> cases = {
        {folder, "ShowFolders"},
        {folder.string() + "/", "ShowFolders"},
        {desktop.script, "ShowItems"},
        {font, "ShowItems"},
        {link, "ShowItems"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        auto r = desktop.reveal(cases[i].path, bus.address());
        EXPECT_EQ(r.exit_code, 0) << cases[i].path << ": " << r.err;
        EXPECT_EQ(r.out, "null\n");
        auto calls = fm.calls();
        ASSERT_EQ(calls.size(), i + 1) << cases[i].path;
        EXPECT_EQ(calls[i].method, cases[i].method) << cases[i].path;
        auto shown = cases[i].path.lexically_normal();
        if (!shown.has_filename()) shown = shown.parent_path();
        EXPECT_EQ(calls[i].uris, std::vector<std::string>{uri(shown)}) << cases[i].path;
    }
    EXPECT_FALSE(fs::exists(desktop.marker)) << "revealing the script ran it";
    EXPECT_FALSE(fs::exists(desktop.record));
}

TEST(Reveal, WithoutFileManagerOpensTheParentFolderNeverTheScript) {
    Desktop desktop;
    auto r = desktop.reveal(desktop.script, desktop.dead_bus());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(desktop.wait_for_record(), desktop.script.parent_path().string() + "\n");
    EXPECT_FALSE(fs::exists(desktop.marker)) << "revealing the script ran it";
}

TEST(Reveal, WithoutFileManagerOpensAFolderItself) {
    Desktop desktop;
    auto folder = desktop.script.parent_path();
    auto r = desktop.reveal(folder, desktop.dead_bus());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(desktop.wait_for_record(), folder.string() + "\n");
}

TEST(Reveal, MissingPathFailsWithTheSystemMessage) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    FakeFileManager fm(bus.address());
    ASSERT_TRUE(fm.started()) << fm.failure();
    Desktop desktop;
    for (const fs::path& missing : {desktop.dir / "gone.ttf", fs::path()}) {
        auto r = desktop.reveal(missing, bus.address());
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, "reveal failed: No such file or directory (os error 2)\n") << missing;
    }
    auto with_nul = desktop.reveal(desktop.script.string() + std::string(1, '\0') + "x", bus.address());
    EXPECT_EQ(with_nul.err, "reveal failed: Invalid argument (os error 22)\n");
    EXPECT_TRUE(fm.calls().empty());
}

TEST(Reveal, NoFolderHandlerIsAFailureWithTheSystemMessage) {
    Desktop desktop;
    fs::remove(desktop.dir / "config" / "mimeapps.list");
    fs::remove(desktop.dir / "data" / "applications" / "zelk-test-folders.desktop");
    auto env = desktop.env(desktop.dead_bus());
    env["XDG_DATA_DIRS"] = desktop.dir / "none";
    auto r = run_cli_invoke(desktop.dir / "zelk", "reveal_in_explorer",
                            Json{{"path", desktop.script.string()}}.dump(), env);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind("reveal failed: ", 0), 0u) << r.err;
    EXPECT_GT(r.err.size(), std::string("reveal failed: \n").size());
    EXPECT_FALSE(fs::exists(desktop.marker));
}

}  // namespace
}  // namespace zelk::test
