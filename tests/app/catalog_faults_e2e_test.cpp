// Start-up of zelk-cli over a catalog that a fault left behind: only a corrupt catalog is moved
// aside; a full disk, a lock held by another program or concurrent first starts lose nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <thread>

#include "base/json.h"
#include "support/files.h"
#include "support/process.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

// Points the home, XDG and Windows app-data variables at paths under the test's temporary
// directory, so a lookup through one of them does not reach the user's own files. The paths are
// only named here, not created.
std::map<std::string, std::string> private_env(const TempDir& tmp) {
    std::map<std::string, std::string> env;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR", "APPDATA", "LOCALAPPDATA"})
        env[name] = (tmp / name).string();
    return env;
}

// Lists direct entries only, without descending. A set makes two listings comparable whatever
// order the directory yields them in.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// A catalog whose latest commits live only in its WAL, as a crash leaves it: a connection of
// the test's own stays open while zelk-cli writes (so nobody checkpoints) and closes without a
// checkpoint.
void favorites_only_in_wal(const fs::path& data, const std::map<std::string, std::string>& env,
                           const std::vector<std::string>& ids) {
    // This run creates the catalog and its tables; without it the SELECT below would find no
    // favorites table.
    ASSERT_EQ(run_cli_invoke(data.string(), "ping", "{}", env).exit_code, 0);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((data / "zelk.db").c_str(), &holder), SQLITE_OK);
    // By default the last connection to close copies the WAL into the database and deletes it.
    // This switch leaves the WAL as it is.
    sqlite3_db_config(holder, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // sqlite3_open alone does not read the file. The query makes this connection really join the
    // database, so each zelk-cli process below is not the last one to close it.
    ASSERT_EQ(sqlite3_exec(holder, "SELECT COUNT(*) FROM favorites", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const auto& id : ids) {
        auto r = run_cli_invoke(data.string(), "toggle_favorite", Json{{"fontId", id}}.dump(), env);
        ASSERT_EQ(r.out, "true\n") << r.err;
    }
    sqlite3_close(holder);
    // With an empty WAL the favorites would already be in the main file, and the callers would no
    // longer test recovery from the WAL.
    ASSERT_GT(fs::file_size(data / "zelk.db-wal"), 0u);
}

TEST(CatalogFaults, AFullDiskAtStartTouchesNothingAndNamesTheCause) {
    // A filesystem of 1 MiB can be filled quickly without touching the real disk. Mounting may be
    // refused on some machines, hence the skip.
    SmallDisk disk(1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.failure();
    TempDir tmp;
    const auto env = private_env(tmp);
    const fs::path data = disk / "data";
    favorites_only_in_wal(data, env, {"font-a", "font-b"});
    // Without its shared-memory index, opening must rebuild it, which needs room.
    fs::remove(data / "zelk.db-shm");
    // Taken before the disk fills up, as the reference for the byte comparisons after the failed
    // start.
    const std::string catalog = read_all(data / "zelk.db"), wal = read_all(data / "zelk.db-wal");

    disk.fill();
    auto r = run_cli_invoke(data.string(), "list_favorites", "{}", env);
    EXPECT_EQ(r.exit_code, 1);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the
    // message starts with this text.
    EXPECT_EQ(r.err.rfind("ZELK could not open its catalog database in " + data.string() + ": database error: ", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("(No space left on device)"), std::string::npos) << r.err;
    for (const auto& name : names_in(data)) EXPECT_EQ(name.find(".bak."), std::string::npos) << name;
    EXPECT_EQ(read_all(data / "zelk.db"), catalog);
    EXPECT_EQ(read_all(data / "zelk.db-wal"), wal);

    // With room again, the same files must open and give both favorites. Since those were only in
    // the WAL, this shows that it is still usable and not merely present.
    disk.empty();
    r = run_cli_invoke(data.string(), "list_favorites", "{}", env);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto favorites = Json::parse(r.out);
    EXPECT_EQ(std::set<std::string>(favorites.begin(), favorites.end()), (std::set<std::string>{"font-a", "font-b"}));
}

TEST(CatalogFaults, AGarbageCatalogGoesAsideWithItsCompanionsUnderOneSuffix) {
    TempDir tmp;
    const auto env = private_env(tmp);
    const fs::path data = tmp / "data";
    // These bytes lack the header SQLite expects at the start of a database, so the file is
    // reported as not a database.
    const std::string garbage(8192, '\x5a');
    write_file(data / "zelk.db", garbage);
    write_file(data / "zelk.db-wal", "wal bytes");
    write_file(data / "zelk.db-shm", "shm bytes");

    auto r = run_cli_invoke(data.string(), "list_favorites", "{}", env);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string suffix;
    // Takes what follows "zelk.db" in the backup's name: "zelk.db.bak.123" gives ".bak.123", so
    // the WAL is then expected at "zelk.db-wal.bak.123".
    for (const auto& name : names_in(data))
        if (name.rfind("zelk.db.bak.", 0) == 0) suffix = name.substr(std::string("zelk.db").size());
    // An empty suffix would make the reads below look at the live files instead of the backups.
    ASSERT_FALSE(suffix.empty());
    EXPECT_EQ(read_all(data / ("zelk.db" + suffix)), garbage);
    EXPECT_EQ(read_all(data / ("zelk.db-wal" + suffix)), "wal bytes");
    EXPECT_EQ(read_all(data / ("zelk.db-shm" + suffix)), "shm bytes");
    EXPECT_NE(read_all(data / "logs" / "ZELK.log").find("file is not a database; backing up and recreating"),
              std::string::npos);
}

// Another program's SQLite file of the same name: its tables are not ours, so it goes aside.
TEST(CatalogFaults, ACatalogWithForeignTablesGoesAside) {
    TempDir tmp;
    const fs::path data = tmp / "data";
    fs::create_directories(data);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data / "zelk.db").c_str(), &other), SQLITE_OK);
    // This is a valid SQLite file, so it passes as a database. What gives it away is the fonts
    // table, whose single column makes the schema check fail on a missing one.
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE fonts (name TEXT); PRAGMA user_version = 4;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    auto r = run_cli_invoke(data.string(), "library_stats", "{}", private_env(tmp));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Zero counts show that the command ran on a new, empty catalog after the move.
    EXPECT_EQ(r.out, "{\"fonts\":0,\"families\":0}\n");
    EXPECT_NE(read_all(data / "logs" / "ZELK.log").find("catalog schema check failed: no such column: "),
              std::string::npos);
}

// A program holding the catalog's lock makes start-up wait (busy timeout), then stop; the
// catalog stays where it is.
TEST(CatalogFaults, ACatalogLockedByAnotherProgramIsLeftInPlace) {
    TempDir tmp;
    const auto env = private_env(tmp);
    const fs::path data = tmp / "data";
    ASSERT_EQ(run_cli_invoke(data.string(), "toggle_favorite", R"({"fontId":"kept"})", env).exit_code, 0);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((data / "zelk.db").c_str(), &holder), SQLITE_OK);
    // In WAL mode an exclusive transaction alone still lets others read. Exclusive locking mode,
    // set before this connection first touches the file, keeps readers out too.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Listed while the lock is held, so side files of the holder's own connection are in both
    // listings and do not count as a change.
    const auto before = names_in(data);

    auto r = run_cli_invoke(data.string(), "list_favorites", "{}", env);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "ZELK could not open its catalog database in " + data.string() +
                         ": database error: database is locked. Nothing was changed; start ZELK again once this is "
                         "resolved.\n");
    EXPECT_EQ(names_in(data), before);
    // Closing ends the open transaction and releases the lock, so the next run can show that the
    // favorite survived.
    sqlite3_close(holder);

    r = run_cli_invoke(data.string(), "list_favorites", "{}", env);
    EXPECT_EQ(r.out, "[\"kept\"]\n") << r.err;
}

// Processes starting together on an empty folder: each write that answered success is there.
TEST(CatalogFaults, ConcurrentFirstStartsLoseNoAcknowledgedWrite) {
    constexpr int kRounds = 12;
    constexpr int kProcesses = 8;
    TempDir tmp;
    const auto env = private_env(tmp);
    for (int round = 0; round < kRounds; ++round) {
        // A new folder each round repeats the race to create the catalog, which could happen only
        // once per folder.
        const fs::path data = tmp / ("round" + std::to_string(round));
        // Sized in advance so that each thread writes its own element and the vector never moves.
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        std::vector<ProcessResult> results(kProcesses);
        std::vector<std::thread> starts;
        for (int i = 0; i < kProcesses; ++i) {
            starts.emplace_back([&, i] {
                results[i] = run_cli_invoke(data.string(), "create_tag", Json{{"name", "tag" + std::to_string(i)}}.dump(),
                                            env);
            });
        }
        for (auto& t : starts) t.join();
        std::set<std::string> acknowledged;
        for (int i = 0; i < kProcesses; ++i) {
            EXPECT_EQ(results[i].exit_code, 0) << "round " << round << ": " << results[i].err;
            if (results[i].exit_code == 0) acknowledged.insert("tag" + std::to_string(i));
        }
        auto listed = run_cli_invoke(data.string(), "list_tags", "{}", env);
        ASSERT_EQ(listed.exit_code, 0) << listed.err;
        std::set<std::string> stored;
        for (const auto& tag : Json::parse(listed.out)) stored.insert(tag["name"].get<std::string>());
        // Equality works both ways: an acknowledged tag that is missing fails, and so does a
        // stored tag whose process reported an error.
        EXPECT_EQ(stored, acknowledged) << "round " << round;
        // A backup here would mean that one process took another's half-created catalog for a
        // corrupt one.
        for (const auto& name : names_in(data)) EXPECT_EQ(name.find(".bak."), std::string::npos) << name;
    }
}

TEST(CatalogFaults, ADataFolderThatIsAFileIsNamedInTheError) {
    TempDir tmp;
    write_file(tmp / "data", "a file");
    auto r = run_cli_invoke((tmp / "data").string(), "ping", "{}", private_env(tmp));
    EXPECT_EQ(r.exit_code, 1);
    // The failure is a plain io error naming the path, without the catalog wording of the other
    // tests. 20 is the Linux error number for "Not a directory".
    EXPECT_EQ(r.err, "io error: " + (tmp / "data").string() + ": Not a directory (os error 20)\n");
}

}  // namespace
}  // namespace zelk::test
