/*
 * Checks how parse_files turns a list of paths into records and a count of failed files, using
 * small text files whose content tells a fake parser what to do. The fake names each record after
 * its path and face number, so a plain comparison of ids shows both a wrong order and a lost
 * record. Parser and hook may be called from several threads at once, so what the tests share with
 * them is atomic or behind a mutex. Those values are checked after parse_files has returned.
 */
#include "index/parse_files.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "base/logging.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::index {
namespace {
using zelk::test::read_all;
using zelk::test::write_file;

// "FACES n" gives n records named after the path; "THROW" throws; anything else is no font.
Result<std::vector<db::FontRecord>> fake_files_parser(std::span<const std::uint8_t> bytes, const fs::path& path) {
    std::string text(bytes.begin(), bytes.end());
    // Stands for a parser that breaks instead of returning an error; parse_files has to count and
    // log it like any other failed file.
    if (text == "THROW") throw std::out_of_range("offset past the end");
    if (text.rfind("FACES ", 0) != 0) return AppError::font_parse("unknown signature");
    int n = std::stoi(text.substr(6));
    std::vector<db::FontRecord> out(n);
    for (int i = 0; i < n; ++i) {
        out[i].id = path.string() + "#" + std::to_string(i);
        out[i].path = path.string();
    }
    return out;
}

std::vector<std::string> ids(const ParsedFiles& parsed) {
    std::vector<std::string> out;
    for (const auto& r : parsed.records) out.push_back(r.id);
    return out;
}

TEST(ParseFiles, RecordsFollowTheFileListWhateverFinishesFirst) {
    test::TempDir dir;
    std::vector<fs::path> paths;
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        fs::path p = dir / ("f" + std::to_string(i) + ".ttf");
        // The face count cycles through 1, 2 and 3, so a record's place in the result differs from
        // its file's index: 200 files give 399 records.
        write_file(p, "FACES " + std::to_string(i % 3 + 1));
        paths.push_back(p);
        for (int f = 0; f < i % 3 + 1; ++f) expected.push_back(p.string() + "#" + std::to_string(f));
    }
    auto parsed = parse_files(paths, fake_files_parser);
    EXPECT_EQ(ids(parsed), expected);
    EXPECT_EQ(parsed.failed_files, 0u);
}

TEST(ParseFiles, FailedFilesAreCountedLoggedOnceAndAddNothing) {
    test::TempDir dir;
    test::TempDir logs;
    // Logging goes to a folder of this test's own, so the search below sees no lines from other
    // tests.
    base::init_logging({.log_dir = logs.path(), .to_stdout = false});
    struct Case {
        const char* name;
        const char* content;  // nullptr: the file does not exist
        bool fails;
    };
    const Case cases[] = {
        {"good.ttf", "FACES 1", false},       {"collection.ttc", "FACES 3", false},
        {"empty.ttf", "", true},              {"random.otf", "\x9c\x01\xfe garbage", true},
        {"vanished.ttf", nullptr, true},      {"throws.ttf", "THROW", true},
    };
    std::vector<fs::path> paths;
    for (const auto& c : cases) {
        if (c.content) write_file(dir / c.name, c.content);
        paths.push_back(dir / c.name);
    }
    auto parsed = parse_files(paths, fake_files_parser);
    // One record from good.ttf and three from collection.ttc; the other four files add none.
    EXPECT_EQ(parsed.records.size(), 4u);
    EXPECT_EQ(parsed.failed_files, 4u);

    // Lines may still be waiting to be written, so they are flushed before the file is read.
    base::flush_logs();
    auto log = read_all(logs / "ZELK.log");
    // Logging leaves the temporary folder here, before that folder is removed at the end of the
    // test.
    base::init_logging({.log_dir = {}, .to_stdout = false});
    for (const auto& c : cases) {
        std::string line = "[zelk_app_lib::index][WARN] failed to parse " + (dir / c.name).string() + ": ";
        size_t first = log.find(line);
        // Works both ways: a failed file must have its line, and a good one must have none.
        EXPECT_EQ(first != std::string::npos, c.fails) << c.name << "\n" << log;
        if (first != std::string::npos) {
            EXPECT_EQ(log.find(line, first + 1), std::string::npos) << c.name;
        }
    }
    EXPECT_NE(log.find("vanished.ttf: io error: "), std::string::npos) << log;
    EXPECT_NE(log.find("empty.ttf: font parse error: unknown signature"), std::string::npos) << log;
    EXPECT_NE(log.find("throws.ttf: font parse error: offset past the end"), std::string::npos) << log;
}

TEST(ParseFiles, HookRunsOncePerFileBeforeItsParse) {
    test::TempDir dir;
    std::vector<fs::path> paths;
    for (int i = 0; i < 50; ++i) {
        paths.push_back(dir / ("f" + std::to_string(i) + ".ttf"));
        write_file(paths.back(), "FACES 1");
    }
    std::mutex m;
    std::multiset<fs::path> announced;
    std::atomic<int> parsed_before_announce{0};
    auto parser = [&](std::span<const std::uint8_t> bytes, const fs::path& path) {
        std::lock_guard lock(m);
        // Counted here and checked after the run, since the parser may be on a worker thread.
        if (announced.count(path) == 0) ++parsed_before_announce;
        return fake_files_parser(bytes, path);
    };
    auto parsed = parse_files(paths, parser, [&](const fs::path& p) {
        std::lock_guard lock(m);
        announced.insert(p);
    });
    EXPECT_EQ(parsed_before_announce.load(), 0);
    // A multiset keeps duplicates, so a path announced twice would fail the comparison; a set
    // would hide it.
    EXPECT_EQ(announced, std::multiset<fs::path>(paths.begin(), paths.end()));
}

TEST(ParseFiles, OnlyOneFilesBytesPerPoolThreadAtATime) {
    test::TempDir dir;
    std::vector<fs::path> paths;
    for (int i = 0; i < 300; ++i) {
        paths.push_back(dir / ("f" + std::to_string(i) + ".ttf"));
        write_file(paths.back(), "FACES 1" + std::string(4096, ' '));
    }
    std::atomic<int> live{0};
    std::atomic<int> peak{0};
    auto parser = [&](std::span<const std::uint8_t> bytes, const fs::path& path) {
        int now = ++live;
        // Raises peak to now without a lock. A failed exchange reloads seen, so the loop ends once
        // this value is stored or another thread has stored one as high: with now 3, finding 4
        // stops it.
        for (int seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
        }
        // The first 7 bytes are "FACES 1"; the rest is padding.
        auto out = fake_files_parser(bytes.first(7), path);
        --live;
        return out;
    };
    auto parsed = parse_files(paths, parser);
    EXPECT_EQ(parsed.records.size(), paths.size());
    // live counts calls inside the parser, each holding one file's bytes, so its peak may not
    // exceed the threads this arena allows.
    EXPECT_LE(peak.load(), tbb::this_task_arena::max_concurrency());
}

TEST(ParseFiles, EmptyListGivesNothing) {
    auto parsed = parse_files({}, fake_files_parser);
    EXPECT_TRUE(parsed.records.empty());
    EXPECT_EQ(parsed.failed_files, 0u);
}

}  // namespace
}  // namespace zelk::index
