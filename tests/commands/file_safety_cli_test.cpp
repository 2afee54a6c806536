// Files outside the catalog through the real zelk-cli in private folders: links swapped in while
// writes run, kills in the middle of writes, a full disk, the sync folder's setting, and the
// temporary files an interrupted run leaves.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "base/json.h"
#include "db/db.h"
#include "support/files.h"
#include "support/process.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

namespace fs = std::filesystem;

// Takes the error code form of the iterator, so a folder that can't be opened gives an empty list
// instead of throwing; an expected empty list therefore also matches a missing folder. Sorted
// because directory order is unspecified.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A data folder and every XDG folder below one temp folder; the autostart folder the guard refuses
// is `config/autostart` there.
struct Cli {
    // Must stay the first member: the paths and the environment below are initialised from it in
    // declaration order.
    TempDir dir;
    fs::path data = dir / "data";
    fs::path autostart = dir / "config" / "autostart";
    // XDG_CONFIG_HOME has to remain the parent of `autostart`, or the tests would watch a
    // different folder from the one the guard refuses.
    std::map<std::string, std::string> env{{"HOME", dir / "home"},           {"XDG_DATA_HOME", dir / "xdg-data"},
                                           {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_CACHE_HOME", dir / "cache"},
                                           {"XDG_STATE_HOME", dir / "state"},   {"XDG_RUNTIME_DIR", dir / "run"}};
    // The autostart folder has to exist for links to it to resolve and for a stray write to be
    // able to land there.
    Cli() { fs::create_directories(autostart); }

    ProcessResult invoke(const std::string& name, const Json& payload) {
        return run_cli_invoke(data.string(), name, payload.dump(), env);
    }
    // A nonzero exit is recorded as a failure but does not stop the test; the caller then gets a
    // null Json, so check sizes before indexing into the result.
    Json ok(const std::string& name, const Json& payload = Json::object()) {
        auto r = invoke(name, payload);
        EXPECT_EQ(r.exit_code, 0) << name << " " << payload.dump() << ": " << r.err;
        return r.exit_code == 0 ? Json::parse(r.out) : Json();
    }
    // For the runners that take a raw argument list. The payload is already serialised text, or
    // "-" to have the command read it from standard input.
    std::vector<std::string> argv(const std::string& name, const std::string& payload) const {
        return {ZELK_CLI_PATH, "--data-dir", data.string(), "invoke", name, payload};
    }
};

// File contents travel as base64 text, as the page sends them.
Json bytes_json(const std::string& bytes) {
    // Base64 turns each started group of 3 bytes into 4 characters: the 15 bytes of "[Desktop
    // Entry]" give 4 * (17 / 3) = 20. EVP_EncodeBlock also writes a closing NUL, which falls on
    // the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    return text;
}

// How long one uninterrupted run takes, so that the kills land anywhere in it.
std::chrono::microseconds duration_of(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                                      const std::string& stdin_file = {}) {
    auto start = std::chrono::steady_clock::now();
    auto r = run_process(argv, env, stdin_file);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// Kills the command at random moments of its run; after each, `check` sees the files and
// `reset` puts the earlier version back.
void kill_repeatedly(int rounds, const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                     const std::string& stdin_file, const std::function<void()>& check,
                     const std::function<void()>& reset) {
    // This run is not killed and no `reset` comes before it. It both times the command and lets
    // the first `check` see the result of a completed write.
    const auto whole = duration_of(argv, env, stdin_file);
    check();
    // The fixed seed repeats the same random sequence, but the moments still scale with the
    // duration just measured.
    std::mt19937 random(20261218);
    int killed = 0;
    for (int round = 0; round < rounds; ++round) {
        reset();
        std::uniform_int_distribution<long> moment(0, whole.count());
        killed += run_killed_after(argv, env, stdin_file, std::chrono::microseconds(moment(random)));
        check();
        // An ASSERT inside `check` only returns from that lambda, so the loop has to look for
        // failures itself. Stopping here also leaves the broken files as they are, before the next
        // `reset`.
        if (::testing::Test::HasFailure()) return;
    }
    // Guards against a run in which every command finished before its kill, which would prove
    // nothing about interrupted writes.
    EXPECT_GT(killed, 0);
}

TEST(FileSafetyCli, LinksSwappedInDuringWritesNeverReachTheAutostartFolder) {
    Cli cli;
    // Both names sit in the same folder, hence on one file system, which renameat2 needs;
    // RENAME_EXCHANGE also needs both of them to exist.
    const fs::path out = cli.dir / "out", spare = cli.dir / "spare";
    fs::create_directories(out);
    fs::create_directory_symlink(cli.autostart, spare);
    const fs::path target = out / "evil.desktop";
    std::atomic<bool> stop{false};
    // Swaps the folder with a link to the autostart folder and back, then the file with a link
    // into it and back, each in one step.
    std::thread swapper([&] {
        const fs::path file_link = cli.dir / "file-link";
        // Exchange results go unchecked: swapping the file simply fails until a write has created
        // `target`. A write landing between the two exchanges can leave a regular file at
        // `file-link`, so that name is unlinked and the link made afresh in each pass.
        while (!stop) {
            ::renameat2(AT_FDCWD, out.c_str(), AT_FDCWD, spare.c_str(), RENAME_EXCHANGE);
            std::this_thread::yield();
            ::renameat2(AT_FDCWD, out.c_str(), AT_FDCWD, spare.c_str(), RENAME_EXCHANGE);
            ::unlink(file_link.c_str());
            // The link dangles, since nothing named evil.desktop exists in the autostart folder. A
            // write that followed it would create the file there, and the listing at the end would
            // show it.
            if (::symlink((cli.autostart / "evil.desktop").c_str(), file_link.c_str()) != 0) continue;
            ::renameat2(AT_FDCWD, file_link.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
            std::this_thread::yield();
            ::renameat2(AT_FDCWD, file_link.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
        }
    });
    int written = 0;
    for (int call = 0; call < 200; ++call) {
        // Even calls use write_file and odd ones export_user_data, 100 each, so both ways of
        // writing meet the swaps.
        auto r = call % 2 ? cli.invoke("export_user_data", {{"path", target.string()}})
                          : cli.invoke("write_file", {{"path", target.string()}, {"data", bytes_json("[Desktop Entry]")}});
        // A refusal is a fine outcome while a link is in place, so exit codes are counted here and
        // not asserted.
        written += r.exit_code == 0;
    }
    stop = true;
    // Joined before the folder is listed, and because destroying a thread that is still joinable
    // ends the process.
    swapper.join();
    EXPECT_EQ(names_in(cli.autostart), std::vector<std::string>{});
    // Without this, a command that refused every call would pass.
    EXPECT_GT(written, 0);
}

TEST(FileSafetyCli, KilledWritesLeaveTheOldFileOrTheNewOneNeverAMix) {
    Cli cli;
    const fs::path out = cli.dir / "out";
    fs::create_directories(out);

    // write_file of 1 MB over 1 MB of other bytes, the payload read from standard input.
    const fs::path file = out / "specimen.png";
    // Old and new content have the same length, so a half-overwritten file can't be told by its
    // size; only comparing the bytes shows it.
    const std::string old_bytes(1 << 20, 'o');
    std::string new_bytes(1 << 20, 'n');
    // Marks the start of each 4096-byte block, 256 in all, so that bytes written at a wrong offset
    // within a block differ from the expected ones.
    for (size_t i = 0; i < new_bytes.size(); i += 4096) new_bytes[i] = 'N';
    const fs::path payload = cli.dir / "payload.json";
    // The data becomes 1,398,104 base64 characters, more than Linux accepts in a single argument,
    // hence the payload file and "-".
    write_file(payload, Json{{"path", file.string()}, {"data", bytes_json(new_bytes)}}.dump());
    kill_repeatedly(
        20, cli.argv("write_file", "-"), cli.env, payload.string(),
        [&] {
            const auto now = read_all(file);
            EXPECT_TRUE(now == old_bytes || now == new_bytes) << "a mix of " << now.size() << " bytes";
        },
        [&] { write_file(file, old_bytes); });

    // export_user_data over an earlier backup: the old text, or a whole new document.
    cli.ok("list_sources");  // makes the catalog
    {
        // The inner block ends this handle's life before the export command is run and killed.
        auto db = db::Db::open(cli.data / "zelk.db");
        ASSERT_TRUE(db.ok()) << db.error().display();
        // The recursion yields i from 0 to 199, so 200 rows, the number the check below expects in
        // a complete document.
        ASSERT_TRUE(db.value()
                        ->conn()
                        ->exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
                               "INSERT INTO collections (name, type, created_at) "
                               "SELECT 'Collection ' || i, 'static', '2026-01-01T00:00:00Z' FROM n")
                        .ok());
    }
    const fs::path backup = out / "backup.json";
    const std::string old_backup = "last week's backup";
    kill_repeatedly(
        20, cli.argv("export_user_data", Json{{"path", backup.string()}}.dump()), cli.env, {},
        [&] {
            const auto now = read_all(backup);
            // Compared first because the old text is not JSON and would otherwise be reported as a
            // mix.
            if (now == old_backup) return;
            // With exceptions off, a document cut short comes back as discarded instead of
            // throwing out of the check.
            auto doc = Json::parse(now, nullptr, false);
            ASSERT_FALSE(doc.is_discarded()) << "a mix of " << now.size() << " bytes";
            EXPECT_EQ(doc["collections"].size(), 200u);
        },
        [&] { write_file(backup, old_backup); });

    // export_webfont of a 5 MB Debian font over an earlier export of the same name.
    const fs::path source = "/usr/share/fonts/truetype/noto/NotoSansSignWriting-Regular.ttf";
    ASSERT_TRUE(fs::is_regular_file(source));
    fs::create_directories(cli.dir / "fonts");
    // Copied alone into its own folder so that the scan finds exactly one font and `fonts[0]` is
    // the right one.
    fs::copy_file(source, cli.dir / "fonts" / source.filename());
    cli.ok("add_source", {{"path", (cli.dir / "fonts").string()}, {"recursive", false}});
    cli.ok("scan_library");
    auto fonts = cli.ok("list_fonts", {{"limit", 10}});
    ASSERT_EQ(fonts.size(), 1u);
    const std::string id = fonts[0]["id"];
    const fs::path site = out / "site";
    // An undisturbed export supplies the expected stylesheet and the name given to the font file.
    const std::string css = cli.ok("export_webfont", {{"id", id}, {"destDir", site.string()}});
    const auto exported = names_in(site);
    ASSERT_EQ(exported.size(), 2u);
    const std::string font_name = exported[0] == "fonts.css" ? exported[1] : exported[0];
    const std::string font_bytes = read_all(source);
    // As long as the real font, so again only the content can reveal a mix.
    const std::string old_font(font_bytes.size(), 'x');
    kill_repeatedly(
        20, cli.argv("export_webfont", Json{{"id", id}, {"destDir", site.string()}}.dump()), cli.env, {},
        [&] {
            const auto now = read_all(site / font_name);
            EXPECT_TRUE(now == old_font || now == font_bytes) << "a mix of " << now.size() << " bytes";
            // Each file is judged by itself: a kill between the two writes may leave a new font
            // beside the old stylesheet, and that passes.
            const auto now_css = read_all(site / "fonts.css");
            EXPECT_TRUE(now_css == "old css" || now_css == css) << now_css;
        },
        [&] {
            write_file(site / font_name, old_font);
            write_file(site / "fonts.css", "old css");
        });
}

TEST(FileSafetyCli, AFullDiskDuringWriteFileKeepsTheOldFile) {
    Cli cli;
    cli.ok("list_sources");  // the catalog made before the disk fills
    SmallDisk disk(1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.failure();
    const fs::path file = disk / "notes.txt";
    const std::string old_bytes(200 << 10, 'o');
    write_file(file, old_bytes);
    // The old 200 KiB and the new 300 KiB would fit together on the 1 MiB disk, so it is the
    // filler that makes the write run out of space.
    disk.fill(64 << 10);
    const fs::path payload = cli.dir / "payload.json";
    write_file(payload, Json{{"path", file.string()}, {"data", bytes_json(std::string(300 << 10, 'n'))}}.dump());
    auto r = run_process(cli.argv("write_file", "-"), cli.env, payload.string());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "io error: No space left on device (os error 28)\n");
    EXPECT_EQ(read_all(file), old_bytes);
    // The exact listing also shows that the failed write left no temporary file behind.
    EXPECT_EQ(names_in(disk.path()), (std::vector<std::string>{".filler", "notes.txt"}));
}

TEST(FileSafetyCli, TheSyncFolderIsSetOnlyThroughEnableSyncAndJudgedAtEveryPush) {
    Cli cli;
    auto refused = cli.invoke("set_setting", {{"input", {{"key", "sync-folder"}, {"value", cli.autostart.string()}}}});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, "the setting \"sync-folder\" names a folder ZELK writes to; set it with enable_sync\n");
    // A null value shows that the refused setting was not stored despite the error.
    EXPECT_EQ(cli.ok("get_setting", {{"key", "sync-folder"}}), Json());
    EXPECT_EQ(cli.invoke("enable_sync", {{"folder", cli.autostart.string()}}).err, "refused write to Startup folder\n");

    // A folder that passed, later replaced by a link to the autostart folder, receives nothing.
    const fs::path shared = cli.dir / "shared";
    cli.ok("enable_sync", {{"folder", shared.string()}});
    // enable_sync creates the folder itself and writes its file at once, so the path was accepted
    // while it was still a real folder.
    EXPECT_EQ(names_in(shared), std::vector<std::string>{"zelk-sync.json"});
    fs::remove_all(shared);
    // The stored path stays the same and only what it leads to changes, so a verdict remembered
    // from enable_sync would let the next push through.
    fs::create_directory_symlink(cli.autostart, shared);
    cli.invoke("create_collection", {{"name", "After the swap"}, {"collectionType", "static"}});
    EXPECT_EQ(cli.invoke("sync_push", Json::object()).err, "refused write to Startup folder\n");
    EXPECT_EQ(cli.invoke("sync_pull_now", Json::object()).err, "refused write to Startup folder\n");
    EXPECT_EQ(names_in(cli.autostart), std::vector<std::string>{});
}

TEST(FileSafetyCli, AStartRemovesTemporaryFilesOlderThanADayFromItsFolders) {
    Cli cli;
    const fs::path shared = cli.dir / "shared";
    cli.ok("enable_sync", {{"folder", shared.string()}});
    fs::create_directories(cli.data / "vault");
    // Both names have the same form, which leaves age as the only difference between them.
    const std::string stale = ".zelk-tmp-0123456789abcdef", young = ".zelk-tmp-fedcba9876543210";
    const std::vector<fs::path> folders = {cli.data, cli.data / "vault", shared};
    for (const auto& folder : folders) {
        write_file(folder / stale, "left by a kill");
        write_file(folder / young, "being written");
        write_file(folder / "mine.txt", "the user's");
        // The user's file is aged as well, to show that age alone does not get a file removed; the
        // name has to match too.
        for (const auto& name : {stale, std::string("mine.txt")}) {
            struct utimbuf two_days_ago {};
            // Two days is 172,800 seconds, well past the one-day limit. The times are set after
            // writing, since writing renews them.
            two_days_ago.actime = two_days_ago.modtime = ::time(nullptr) - 2 * 86400;
            ASSERT_EQ(::utime((folder / name).c_str(), &two_days_ago), 0);
        }
    }
    // An ordinary command is enough to trigger the cleanup, which must reach the data folder, its
    // vault and the sync folder.
    cli.ok("list_sources");
    for (const auto& folder : folders) {
        EXPECT_FALSE(fs::exists(folder / stale)) << folder;
        EXPECT_TRUE(fs::exists(folder / young)) << folder;
        EXPECT_TRUE(fs::exists(folder / "mine.txt")) << folder;
    }
}

}  // namespace
}  // namespace zelk::test
