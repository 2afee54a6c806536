// What others can put in the shared sync folder, and machines pushing into it at the same moment,
// through real zelk-cli processes.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "base/json.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

namespace fs = std::filesystem;

// Far above what a zelk-cli call holds, far below reading any of the planted files whole. A
// child's peak counts the test process it was forked from, so that is added.
long peak_rss_limit_kb() {
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    return self.ru_maxrss + 400 * 1024;
}

struct Machine {
    fs::path root;
    fs::path data = root / "catalog";
    std::map<std::string, std::string> env{{"HOME", root / "home"},          {"XDG_DATA_HOME", root / "data"},
                                           {"XDG_CONFIG_HOME", root / "config"}, {"XDG_STATE_HOME", root / "state"},
                                           {"XDG_RUNTIME_DIR", root / "run"},    {"APPDATA", root / "roaming"}};

    ProcessResult invoke(const std::string& name, const Json& payload = Json::object()) const {
        return run_cli_invoke(data.string(), name, payload.dump(), env);
    }
    std::set<std::string> collections() const {
        auto r = run_process({"/usr/bin/sqlite3", (data / "zelk.db").string(), "SELECT name FROM collections;"});
        std::set<std::string> names;
        std::string line;
        for (std::istringstream in(r.out); std::getline(in, line);) names.insert(line);
        return names;
    }
};

std::string last_line(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t.substr(t.rfind('\n') + 1);
}

enum class Planted { Fifo, DevZeroLink, Sparse3G };

// Puts a hostile stand-in at `file`; the error text a read of it gives.
std::string plant(Planted kind, const fs::path& file) {
    fs::remove(file);
    switch (kind) {
        case Planted::Fifo:
            EXPECT_EQ(mkfifo(file.c_str(), 0644), 0);
            return "io error: " + file.string() + ": not a regular file";
        case Planted::DevZeroLink:
            fs::create_symlink("/dev/zero", file);
            return "io error: " + file.string() + ": not a regular file";
        case Planted::Sparse3G:
            write_file(file, "");
            EXPECT_EQ(truncate(file.c_str(), off_t{3} << 30), 0);
            return "io error: " + file.string() + ": file is larger than the 67108864-byte limit for it";
    }
    return {};
}

const Planted kPlanted[] = {Planted::Fifo, Planted::DevZeroLink, Planted::Sparse3G};

// A FIFO must not block, /dev/zero and a sparse giant must not be read whole: a pull answers a
// clear error, and a change committed before its push is still answered as a success.
TEST(SyncSharedFolder, AHostileSyncFileFailsThePullAndNeverTheChange) {
    TempDir tmp;
    const fs::path root = fs::canonical(tmp.path());
    const fs::path shared = root / "shared";
    const fs::path file = shared / "zelk-sync.json";
    const Machine m{root / "m"};
    ASSERT_EQ(m.invoke("enable_sync", {{"folder", shared.string()}}).exit_code, 0);
    int n = 0;
    for (Planted kind : kPlanted) {
        const std::string expected = plant(kind, file);
        auto pulled = m.invoke("sync_pull_now");
        EXPECT_EQ(pulled.exit_code, 1) << n;
        EXPECT_EQ(last_line(pulled.err), expected) << n;
        EXPECT_LT(pulled.peak_rss_kb, peak_rss_limit_kb()) << n;

        plant(kind, file);
        const std::string name = "Kept " + std::to_string(n++);
        auto created = m.invoke("create_collection", {{"name", name}, {"collectionType", "static"}});
        EXPECT_EQ(created.exit_code, 0) << name << ": " << created.err;
        EXPECT_LT(created.peak_rss_kb, peak_rss_limit_kb()) << name;
        EXPECT_TRUE(m.collections().contains(name)) << name;
        // The push replaced the planted thing with a sync file of its own.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << name;
        EXPECT_NE(read_all(file).find(name), std::string::npos) << name;
    }
}

TEST(SyncSharedFolder, AHostileBackupIsRefusedWithItsName) {
    TempDir tmp;
    const fs::path root = fs::canonical(tmp.path());
    const Machine m{root / "m"};
    for (Planted kind : kPlanted) {
        const fs::path backup = root / "backup.json";
        const std::string expected = plant(kind, backup);
        auto r = m.invoke("import_user_data", {{"path", backup.string()}});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(last_line(r.err), expected);
        EXPECT_LT(r.peak_rss_kb, peak_rss_limit_kb());
    }
}

// Each round both machines make a change at the same moment and push it into the one shared
// file; after one pull each, both hold every change of every round.
TEST(SyncSharedFolder, TwoMachinesChangingAtOnceLoseNoChange) {
    TempDir tmp;
    const fs::path root = fs::canonical(tmp.path());
    const fs::path shared = root / "shared";
    const Machine a{root / "a"}, b{root / "b"};
    ASSERT_EQ(a.invoke("enable_sync", {{"folder", shared.string()}}).exit_code, 0);
    ASSERT_EQ(b.invoke("enable_sync", {{"folder", shared.string()}}).exit_code, 0);

    constexpr int kRounds = 24;
    std::set<std::string> made;
    for (int round = 0; round < kRounds; ++round) {
        ProcessResult ra, rb;
        const std::string na = "a" + std::to_string(round), nb = "b" + std::to_string(round);
        std::thread ta([&] { ra = a.invoke("create_collection", {{"name", na}, {"collectionType", "static"}}); });
        std::thread tb([&] { rb = b.invoke("create_collection", {{"name", nb}, {"collectionType", "static"}}); });
        ta.join();
        tb.join();
        ASSERT_EQ(ra.exit_code, 0) << ra.err;
        ASSERT_EQ(rb.exit_code, 0) << rb.err;
        made.insert({na, nb});
    }
    ASSERT_EQ(a.invoke("sync_pull_now").exit_code, 0);
    ASSERT_EQ(b.invoke("sync_pull_now").exit_code, 0);
    EXPECT_EQ(a.collections(), made);
    EXPECT_EQ(b.collections(), made);
    for (const Machine* m : {&a, &b}) {
        EXPECT_EQ(read_all(m->data / "logs" / "ZELK.log").find("sync push failed"), std::string::npos) << m->root;
    }
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(shared)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"zelk-sync.json"});
}

}  // namespace
}  // namespace zelk::test
