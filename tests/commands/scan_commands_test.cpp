// The scan through zelk-cli, as a user runs it: a folder of good fonts mixed with broken files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/json.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {
using zelk::test::read_all;

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(ZELK_TEST_FIXTURES) / "fonts";

// Gives the rest of each line that begins with the prefix. Searching backwards from position 0 can
// match at the very start only, so a prefix further along a line does not count.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    }
    return out;
}

// An outside tool gives a digest that does not depend on the program's own hashing. Its output
// starts with the 64 hex digits, followed by the file name.
std::string sha256sum(const fs::path& p) { return run_process({"/usr/bin/sha256sum", p.string()}).out.substr(0, 64); }

// The home and XDG folders all point into the temporary folder, so a run neither reads nor changes
// the user's own data. dir has to be declared first, because the members after it are built from
// it.
struct CliScan : ::testing::Test {
    TempDir dir;
    fs::path fonts = dir / "fonts";
    fs::path data = dir / "data";
    std::map<std::string, std::string> env = {{"HOME", dir.path().string()},
                                              {"APPDATA", (dir / "appdata").string()},
                                              {"LOCALAPPDATA", (dir / "local").string()},
                                              {"XDG_DATA_HOME", (dir / "xdg-data").string()},
                                              {"XDG_CONFIG_HOME", (dir / "xdg-config").string()},
                                              {"XDG_STATE_HOME", (dir / "xdg-state").string()}};

    // Three good files, three broken ones and a link. One good and one broken file lie in a
    // subfolder, so they are reached only by a recursive scan, and the upper-case .OTF has to be
    // recognised as a font file too.
    void SetUp() override {
        fs::create_directories(fonts / "nested");
        fs::copy_file(kFixtures / "static.ttf", fonts / "static.ttf");
        fs::copy_file(kFixtures / "cubic.otf", fonts / "nested" / "cubic.otf");
        fs::copy_file(kFixtures / "trio.ttc", fonts / "trio.ttc");
        auto good = read_all(kFixtures / "static.ttf");
        std::ofstream(fonts / "truncated.ttf", std::ios::binary) << good.substr(0, good.size() / 3);
        std::ofstream(fonts / "empty.ttf", std::ios::binary);
        std::string noise;
        // A fixed formula gives the same noise on each run. It begins with the bytes 13, 252, 235
        // and 218, which are no font signature.
        for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 7919 + 13) % 256));
        std::ofstream(fonts / "nested" / "random.OTF", std::ios::binary) << noise;
        fs::create_symlink(fonts / "static.ttf", fonts / "link.ttf");
    }

    // Reads the database file directly, after the command line program has ended, so it sees what
    // was really written. The query has no order, hence the sort.
    std::vector<std::string> catalog_ids() {
        sqlite3* db = nullptr;
        sqlite3_open_v2((data / "zelk.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT id FROM fonts", -1, &st, nullptr);
        std::vector<std::string> ids;
        while (sqlite3_step(st) == SQLITE_ROW) ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(CliScan, MixedFolderFinishesCountsFailuresAndIdsAreFileDigests) {
    auto added = run_cli_invoke(data.string(), "add_source",
                                Json{{"path", fonts.string()}, {"recursive", true}}.dump(), env);
    ASSERT_EQ(added.exit_code, 0) << added.err;
    EXPECT_TRUE(Json::parse(added.out).is_number_integer());

    auto scan = run_cli_invoke(data.string(), "scan_library", "{}", env);
    ASSERT_EQ(scan.exit_code, 0) << scan.err;
    auto reply = Json::parse(scan.out);
    // Which broken file fails first depends on the order of the scan, so its path is taken out and
    // checked alone, and the rest can be compared exactly.
    const std::string first = reply.value("firstFailed", "");
    reply.erase("firstFailed");
    // total and failed count files, three good and three broken, while added counts faces: one,
    // one and three from the collection.
    EXPECT_EQ(reply, Json({{"total", 6}, {"added", 5}, {"updated", 0}, {"failed", 3}, {"missingSources", Json::array()}}));
    EXPECT_TRUE(first.starts_with(fonts.string() + "/")) << "one of the unreadable files is named: " << first;

    auto events = lines_starting(scan.err, "event scan://progress ");
    // One event for each of the six files and a closing one with an empty path.
    ASSERT_EQ(events.size(), 7u) << scan.err;
    EXPECT_EQ(events.back(), R"({"scanned":6,"added":5,"updated":0,"total":6,"currentPath":""})");
    std::set<std::string> announced;
    // Leaves out the closing event. A set makes the check independent of order and shows that no
    // file was announced twice.
    for (size_t i = 0; i + 1 < events.size(); ++i) announced.insert(Json::parse(events[i])["currentPath"]);
    EXPECT_EQ(announced.size(), 6u);
    EXPECT_EQ(announced.count((fonts / "link.ttf").string()), 0u);

    const std::string alpha = sha256sum(fonts / "static.ttf");
    const std::string beta = sha256sum(fonts / "nested" / "cubic.otf");
    const std::string gamma = sha256sum(fonts / "trio.ttc");
    // The first face of a file has the bare digest as its id, and further faces of a collection
    // add # and their index.
    std::vector<std::string> expected = {alpha, beta, gamma, gamma + "#1", gamma + "#2"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(catalog_ids(), expected);

    // Each broken file is reported once per scan (add_source indexed them once already).
    auto log = read_all(data / "logs" / "ZELK.log");
    for (const char* bad : {"truncated.ttf", "empty.ttf", "nested/random.OTF"}) {
        // The needle holds the full path and the colon after it, so a message about another file
        // cannot be counted.
        std::string needle = "[zelk_app_lib::index][WARN] failed to parse " + (fonts / bad).string() + ": ";
        size_t count = 0;
        for (size_t pos = log.find(needle); pos != std::string::npos; pos = log.find(needle, pos + 1)) ++count;
        EXPECT_EQ(count, 2u) << bad << "\n" << log;
    }
    EXPECT_EQ(log.find("link.ttf"), std::string::npos);
}

}  // namespace
}  // namespace zelk::test
