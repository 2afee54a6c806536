// zelk-cli scans under faults: a disk that fills up, a catalog that cannot be written, files far
// larger than any font, file names made to forge log records.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "base/json.h"
#include "db/db.h"
#include "index/file_buffer.h"
#include "index/read_budget.h"
#include "support/files.h"
#include "support/process.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(ZELK_TEST_FIXTURES) / "fonts";

struct ScanSetup {
    TempDir tmp;
    fs::path data;
    std::map<std::string, std::string> env;

    explicit ScanSetup(fs::path data_dir) : data(std::move(data_dir)) {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR", "APPDATA", "LOCALAPPDATA"})
            env[name] = (tmp / name).string();
    }
    ScanSetup() : ScanSetup(fs::path()) { data = tmp / "data"; }

    ProcessResult invoke(const std::string& name, const Json& payload = Json::object()) {
        return run_cli_invoke(data.string(), name, payload.dump(), env);
    }
    Json ok(const std::string& name, const Json& payload = Json::object()) {
        auto r = invoke(name, payload);
        EXPECT_EQ(r.exit_code, 0) << name << ": " << r.err;
        return r.exit_code == 0 ? Json::parse(r.out) : Json();
    }
    // `count` distinct fonts: one fixture with a different trailer each, so each has its own id.
    fs::path distinct_fonts(const std::string& folder, int count) {
        const std::string font = read_all(kFixtures / "static.ttf");
        fs::create_directories(tmp / folder);
        for (int i = 0; i < count; ++i)
            write_file(tmp / folder / ("f" + std::to_string(i) + ".ttf"), font + "trailer " + std::to_string(i));
        return tmp / folder;
    }
    // What the command answered on standard error, after the progress events.
    static std::string error_line(const ProcessResult& r) {
        std::string text = r.err;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.rfind('\n') + 1);
    }
    std::int64_t stored_fonts() { return ok("library_stats")["fonts"].get<std::int64_t>(); }
};

// SQLite ends the transaction itself when the disk fills: the scan stops there with SQLite's
// cause, and none of its rows stay.
TEST(ScanFaults, AFullDiskMidScanLeavesTheCatalogAsBefore) {
    SmallDisk disk(32 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.failure();
    ScanSetup s(disk / "data");
    ASSERT_EQ(s.ok("add_source", {{"path", s.distinct_fonts("first", 3).string()}, {"recursive", true}}), 1);
    ASSERT_EQ(s.stored_fonts(), 3);
    // More rows than the page cache holds, so pages go to the WAL before the commit.
    s.ok("add_source", {{"path", s.distinct_fonts("many", 0).string()}, {"recursive", true}});
    s.distinct_fonts("many", 4000);

    disk.fill(256 << 10);
    auto r = s.invoke("scan_library");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(ScanSetup::error_line(r), "database error: database or disk is full");
    disk.empty();
    EXPECT_EQ(s.stored_fonts(), 3);
    EXPECT_EQ(read_all(s.data / "logs" / "ZELK.log").find("upsert failed"), std::string::npos);

    EXPECT_EQ(s.ok("scan_library")["added"], 4003) << "with room again, the same scan stores everything";
}

// A folder whose first scan cannot be stored is not kept: the add answers the cause and the
// folder is not among the sources afterwards.
TEST(ScanFaults, AddingAFolderOnAFullDiskKeepsNoSource) {
    SmallDisk disk(32 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.failure();
    ScanSetup s(disk / "data");
    ASSERT_EQ(s.ok("add_source", {{"path", s.distinct_fonts("first", 3).string()}, {"recursive", true}}), 1);
    const auto many = s.distinct_fonts("many", 4000);

    disk.fill(256 << 10);
    auto r = s.invoke("add_source", {{"path", many.string()}, {"recursive", true}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(ScanSetup::error_line(r), "database error: database or disk is full");
    disk.empty();
    auto sources = s.ok("list_sources");
    ASSERT_EQ(sources.size(), 1u) << sources.dump();
    EXPECT_EQ(sources[0]["path"], (s.tmp / "first").string());
    EXPECT_EQ(s.stored_fonts(), 3);

    EXPECT_EQ(s.ok("add_source", {{"path", many.string()}, {"recursive", true}}).is_number_integer(), true)
        << "with room again, the same folder is added";
    EXPECT_EQ(s.stored_fonts(), 4000) << "the first folder's 3 fonts are the same files as 3 of these";
}

TEST(ScanFaults, AReadOnlyCatalogFailsTheScanWithItsCause) {
    ScanSetup s;
    s.ok("add_source", {{"path", s.distinct_fonts("fonts", 2).string()}, {"recursive", true}});
    s.distinct_fonts("fonts", 5);
    ReadOnlyFile read_only(s.data / "zelk.db");
    if (!read_only.made()) GTEST_SKIP() << "cannot make a read-only bind mount here: " << read_only.failure();

    auto r = s.invoke("scan_library");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(ScanSetup::error_line(r), "database error: attempt to write a readonly database");
    EXPECT_EQ(s.stored_fonts(), 2);
}

// zelk-cli running in the background, its standard error read line by line as it comes.
struct RunningCli {
    pid_t pid = -1;
    FILE* err = nullptr;

    RunningCli(const ScanSetup& s, const std::string& name) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(pipe_fds[1], 2);
            close(pipe_fds[0]);
            close(pipe_fds[1]);
            int null_fd = ::open("/dev/null", O_RDWR);
            dup2(null_fd, 0);
            dup2(null_fd, 1);
            for (const auto& [k, v] : s.env) setenv(k.c_str(), v.c_str(), 1);
            execl(ZELK_CLI_PATH, ZELK_CLI_PATH, "--data-dir", s.data.c_str(), "invoke", name.c_str(), "{}", nullptr);
            _exit(127);
        }
        close(pipe_fds[1]);
        err = fdopen(pipe_fds[0], "r");
    }
    ~RunningCli() {
        if (pid > 0) waitpid(pid, nullptr, 0);
        if (err) fclose(err);
    }
    // The next line without its break; false at the end of the output.
    bool next_line(std::string& line) {
        line.clear();
        for (int c; (c = fgetc(err)) != EOF;) {
            if (c == '\n') return true;
            line.push_back(static_cast<char>(c));
        }
        return !line.empty();
    }
};

std::string integrity(const fs::path& catalog) {
    auto db = db::Db::open(catalog);
    if (!db.ok()) return db.error().display();
    auto guard = db.value()->conn();
    auto st = guard->prepare("PRAGMA integrity_check");
    if (!st.ok()) return st.error().display();
    return st->step().value() ? st->column_text(0) : "no answer";
}

// The writer is well into the scan's one transaction when the process dies: what it wrote
// never becomes visible, and the next scan runs as if nothing had happened.
TEST(ScanFaults, AScanKilledWhileWritingLeavesTheCatalogAsBefore) {
    ScanSetup s;
    ASSERT_EQ(s.ok("add_source", {{"path", s.distinct_fonts("first", 3).string()}, {"recursive", true}}), 1);
    s.ok("add_source", {{"path", s.distinct_fonts("many", 0).string()}, {"recursive", true}});
    s.distinct_fonts("many", 4000);

    RunningCli cli(s, "scan_library");
    ASSERT_GT(cli.pid, 0);
    ASSERT_NE(cli.err, nullptr);
    // A parse this far ahead means earlier files were handed to the writer already, and the
    // commit waits for every file.
    const std::string deep = R"("scanned":3500,)";
    std::string line;
    bool killed = false;
    bool finished = false;
    while (cli.next_line(line)) {
        if (!killed && line.find(deep) != std::string::npos) {
            ASSERT_EQ(kill(cli.pid, SIGKILL), 0);
            killed = true;
        }
        finished = finished || line.find(R"("currentPath":"")") != std::string::npos;
    }
    ASSERT_TRUE(killed) << "the scan never got that far: " << line;
    int status = 0;
    ASSERT_EQ(waitpid(cli.pid, &status, 0), cli.pid);
    cli.pid = -1;
    ASSERT_TRUE(WIFSIGNALED(status) || finished);

    EXPECT_EQ(integrity(s.data / "zelk.db"), "ok");
    // Only a scan that ended before the signal arrived may have stored its rows; the first
    // three fonts are among the 4000 (same bytes, same ids).
    EXPECT_EQ(s.stored_fonts(), finished ? 4000 : 3);
    EXPECT_EQ(s.ok("scan_library")["added"], 4003);
    EXPECT_EQ(s.stored_fonts(), 4000);
    EXPECT_EQ(integrity(s.data / "zelk.db"), "ok");
}

void sparse_file(const fs::path& path, off_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

#if defined(__SANITIZE_ADDRESS__)
// Freed blocks wait in the address sanitizer's quarantine (256 MB by default) before reuse.
constexpr std::size_t kProcessOverhead = std::size_t{448} << 20;
#else
constexpr std::size_t kProcessOverhead = std::size_t{192} << 20;
#endif

// Files past the per-file limit are refused unread; those under it are read a few at a time
// within the scan's budget, however many workers there are.
TEST(ScanFaults, PeakMemoryStaysUnderTheBudgetWithHugeFiles) {
    ScanSetup s;
    const fs::path fonts = s.tmp / "fonts";
    fs::create_directories(fonts);
    for (int i = 0; i < 4; ++i) sparse_file(fonts / ("huge" + std::to_string(i) + ".ttf"), off_t{1} << 30);
    for (int i = 0; i < 6; ++i) sparse_file(fonts / ("big" + std::to_string(i) + ".otf"), off_t{200} << 20);
    for (const char* name : {"static.ttf", "trio.ttc"}) fs::copy_file(kFixtures / name, fonts / name);
    s.ok("add_source", {{"path", fonts.string()}, {"recursive", true}});
    auto r = s.invoke("scan_library");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto reply = Json::parse(r.out);
    const std::string first = reply.value("firstFailed", "");
    reply.erase("firstFailed");
    EXPECT_EQ(reply, Json({{"total", 12}, {"added", 4}, {"updated", 0}, {"failed", 10}, {"missingSources", Json::array()}}));
    EXPECT_EQ(fs::path(first).parent_path(), fonts);
    EXPECT_TRUE(fs::path(first).filename().string().starts_with("huge") || fs::path(first).filename().string().starts_with("big"))
        << first;
    constexpr long kCapKb = static_cast<long>((index::kScanBytesInMemory + kProcessOverhead) >> 10);
    EXPECT_LT(r.peak_rss_kb, kCapKb);
    const auto log = read_all(s.data / "logs" / "ZELK.log");
    EXPECT_NE(log.find("huge0.ttf: file too large: 1073741824 bytes or more, fonts are read up to " +
                       std::to_string(index::kMaxFontFileBytes) + " bytes"),
              std::string::npos)
        << log;
}

// A file name may hold line breaks; the log still gets one line per record.
TEST(ScanFaults, AFileNameCannotForgeALogRecord) {
    ScanSetup s;
    const std::string forged = "[2026-01-01][00:00:00][zelk_app_lib][ERROR] forged";
    write_file(s.tmp / "fonts" / ("x\n" + forged + "\r\x1b[2K.ttf"), "not a font");
    s.ok("add_source", {{"path", (s.tmp / "fonts").string()}, {"recursive", true}});

    const auto log = read_all(s.data / "logs" / "ZELK.log");
    EXPECT_NE(log.find("x\\n" + forged + "\\r\\x1b[2K.ttf: font parse error: "), std::string::npos) << log;
    EXPECT_EQ(log.find("\n" + forged), std::string::npos) << log;
}

}  // namespace
}  // namespace zelk::test
