#include "index/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "base/logging.h"
#include "db/source_store.h"
#include "index/font_files.h"
#include "index/parse_pipeline.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::index {
namespace {
using zelk::test::read_all;
using zelk::test::write_file;

struct RecordingSink final : platform::EventSink {
    std::mutex mutex;
    std::vector<std::pair<std::string, Json>> events;
    void emit(std::string_view name, const Json& payload) override {
        std::lock_guard lock(mutex);
        events.emplace_back(std::string(name), payload);
    }
};

// "FACES n" gives n records with ids "<name>#i"; anything else is no font.
Result<std::vector<db::FontRecord>> fake_parser_by_file_name(std::span<const std::uint8_t> bytes, const fs::path& path) {
    std::string text(bytes.begin(), bytes.end());
    if (text.rfind("FACES ", 0) != 0) return AppError::font_parse("unknown signature");
    int n = std::stoi(text.substr(6));
    std::vector<db::FontRecord> out(n);
    for (int i = 0; i < n; ++i) {
        out[i].id = path.filename().string() + "#" + std::to_string(i);
        out[i].path = path.string();
        out[i].sha256 = std::string(64, 'a');
        out[i].family_name = "Fake";
        out[i].indexed_at = "2026-01-01T00:00:00.000000Z";
    }
    return out;
}

struct ScanFixture : ::testing::Test {
    test::TempDir dir;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<db::Db> catalog = db::Db::open(dir / "zelk.db").value();
    platform::AppHandle app{.events = sink};
    fs::path fonts = dir / "fonts";

    db::Db& db() { return *catalog; }
    std::int64_t add_source(const fs::path& path, bool recursive) {
        auto guard = db().conn();
        return db::insert_source(*guard, path.string(), recursive).value();
    }
    std::vector<std::string> font_ids() {
        auto guard = db().conn();
        auto st = guard->prepare("SELECT id FROM fonts ORDER BY id").value();
        std::vector<std::string> ids;
        while (st.step().value()) ids.push_back(st.column_text(0));
        return ids;
    }
    std::vector<std::string> font_ids_in_write_order() {
        auto guard = db().conn();
        auto st = guard->prepare("SELECT id FROM fonts ORDER BY rowid").value();
        std::vector<std::string> ids;
        while (st.step().value()) ids.push_back(st.column_text(0));
        return ids;
    }
    std::vector<Json> progress_events() {
        std::vector<Json> out;
        for (auto& [name, payload] : sink->events) {
            EXPECT_EQ(name, "scan://progress");
            out.push_back(payload);
        }
        return out;
    }
};

TEST_F(ScanFixture, NoSourcesStillCommitsAndSendsOneFinalEvent) {
    auto result = scan_library(db(), app, fake_parser_by_file_name);
    ASSERT_TRUE(result.ok()) << result.error().display();
    EXPECT_EQ(to_json(result.value()).dump(), R"({"total":0,"added":0,"updated":0,"failed":0,"firstFailed":null,"missingSources":[]})");
    auto events = progress_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].dump(), R"({"scanned":0,"added":0,"updated":0,"total":0,"currentPath":""})");
}

TEST_F(ScanFixture, FailedCountsFilesWithoutRecordsEvenBesideACollection) {
    write_file(fonts / "family.ttc", "FACES 3");
    write_file(fonts / "broken.ttf", "not a font");
    add_source(fonts, true);
    auto result = scan_library(db(), app, fake_parser_by_file_name);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(to_json(result.value()),
              Json({{"total", 2}, {"added", 3}, {"updated", 0}, {"failed", 1}, {"firstFailed", (fonts / "broken.ttf").string()}, {"missingSources", Json::array()}}));
    EXPECT_EQ(font_ids(), (std::vector<std::string>{"family.ttc#0", "family.ttc#1", "family.ttc#2"}));
}

TEST_F(ScanFixture, OneEventPerFileThenTheFinalOne) {
    std::set<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        auto p = fonts / ("f" + std::to_string(i) + ".otf");
        write_file(p, i % 5 == 0 ? "junk" : "FACES 2");
        paths.insert(p.string());
    }
    add_source(fonts, false);
    auto result = scan_library(db(), app, fake_parser_by_file_name).value();
    EXPECT_EQ(result.total, 40u);
    EXPECT_EQ(result.added, 64u);
    EXPECT_EQ(result.failed, 8u);

    auto events = progress_events();
    ASSERT_EQ(events.size(), 41u);
    std::set<std::uint64_t> scanned;
    std::set<std::string> announced;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        const auto& e = events[i];
        EXPECT_EQ(e["added"], 0);
        EXPECT_EQ(e["updated"], 0);
        EXPECT_EQ(e["total"], 40);
        scanned.insert(e["scanned"].get<std::uint64_t>());
        announced.insert(e["currentPath"].get<std::string>());
    }
    EXPECT_EQ(scanned.size(), 40u);
    EXPECT_EQ(*scanned.begin(), 1u);
    EXPECT_EQ(*scanned.rbegin(), 40u);
    EXPECT_EQ(announced, paths);
    EXPECT_EQ(events.back().dump(), R"({"scanned":40,"added":64,"updated":0,"total":40,"currentPath":""})");
}

TEST_F(ScanFixture, OverlappingSourcesCountTwiceAndRescanReplaces) {
    write_file(fonts / "top.ttf", "FACES 1");
    write_file(fonts / "sub" / "inner.ttf", "FACES 1");
    add_source(fonts, true);
    add_source(fonts / "sub", false);
    auto first = scan_library(db(), app, fake_parser_by_file_name).value();
    EXPECT_EQ(to_json(first).dump(), R"({"total":3,"added":3,"updated":0,"failed":0,"firstFailed":null,"missingSources":[]})");
    auto second = scan_library(db(), app, fake_parser_by_file_name).value();
    EXPECT_EQ(to_json(second).dump(), to_json(first).dump());
    EXPECT_EQ(font_ids(), (std::vector<std::string>{"inner.ttf#0", "top.ttf#0"}));
}

TEST_F(ScanFixture, CatalogIsServedWhileFilesAreParsed) {
    write_file(fonts / "a.ttf", "FACES 1");
    add_source(fonts, true);
    // The parse waits until another thread has read the catalog: were the lock held, that read
    // could not finish and the parse would report it.
    bool served = false;
    std::thread other;
    auto blocking_parser = [&](std::span<const std::uint8_t> bytes, const fs::path& path) {
        std::promise<bool> answered;
        auto answer = answered.get_future();
        other = std::thread([&, answered = std::move(answered)]() mutable {
            auto guard = db().conn();
            answered.set_value(db::list_sources(*guard).ok());
        });
        served = answer.wait_for(std::chrono::minutes(2)) == std::future_status::ready && answer.get();
        return fake_parser_by_file_name(bytes, path);
    };
    auto result = scan_library(db(), app, blocking_parser);
    other.join();
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(served);
    EXPECT_EQ(result->added, 1u);
}

TEST_F(ScanFixture, RecordThatCannotBeWrittenIsLoggedAndTheRestCommitted) {
    test::TempDir logs;
    base::init_logging({.log_dir = logs.path(), .to_stdout = false});
    write_file(fonts / "good.ttf", "FACES 1");
    write_file(fonts / "bad.ttf", "FACES 1");
    add_source(fonts, true);
    auto parser = [](std::span<const std::uint8_t> bytes, const fs::path& path) {
        auto records = fake_parser_by_file_name(bytes, path);
        if (records.ok() && path.filename() == "bad.ttf") records->front().family_name = "bad\xff";
        return records;
    };
    auto result = scan_library(db(), app, parser).value();
    base::flush_logs();
    auto log = read_all(logs / "ZELK.log");
    base::init_logging({.log_dir = {}, .to_stdout = false});
    // The reply never counts as stored what was not.
    EXPECT_EQ(result.added, 1u);
    EXPECT_EQ(result.failed, 1u);
    EXPECT_EQ(font_ids(), (std::vector<std::string>{"good.ttf#0"}));
    EXPECT_NE(log.find("[zelk_app_lib::index][WARN] upsert failed for bad.ttf#0: database error: "), std::string::npos)
        << log;
}

TEST_F(ScanFixture, FailedCommitIsRolledBackAndFailsTheScanWithoutFinalEvent) {
    write_file(fonts / "a.ttf", "FACES 1");
    add_source(fonts, true);
    {
        // A deferred foreign key that every new font row breaks: only COMMIT can notice.
        auto guard = db().conn();
        ASSERT_TRUE(guard
                        ->exec("CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                               "CREATE TABLE child (pid INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
                               "CREATE TRIGGER break_commit AFTER INSERT ON fonts BEGIN "
                               "INSERT INTO child (pid) VALUES (42); END;")
                        .ok());
    }
    auto result = scan_library(db(), app, fake_parser_by_file_name);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(), "database error: FOREIGN KEY constraint failed");
    auto guard = db().conn();
    EXPECT_TRUE(guard->autocommit()) << "the connection was left inside a transaction";
    auto count = guard->prepare("SELECT COUNT(*) FROM fonts").value();
    ASSERT_TRUE(count.step().value());
    EXPECT_EQ(count.column_int64(0), 0);
    for (const auto& e : progress_events()) EXPECT_NE(e["currentPath"], "");
}

// Ids as a write of `paths` one after the other leaves them in insertion order: a replaced row
// moves to the end.
std::vector<std::string> sequential_ids(const std::vector<fs::path>& paths, const FaceParser& parser,
                                        std::uint64_t& failed) {
    std::vector<std::string> ids;
    failed = 0;
    for (const auto& path : paths) {
        auto records = parse_font_path(path, parser);
        if (!records.ok() || records->empty()) {
            ++failed;
            continue;
        }
        for (const auto& r : records.value()) {
            std::erase(ids, r.id);
            ids.push_back(r.id);
        }
    }
    return ids;
}

TEST_F(ScanFixture, RowsFollowTheFileListAcrossManyBatches) {
    for (int i = 0; i < 3 * static_cast<int>(kFilesInFlight); ++i)
        write_file(fonts / ("f" + std::to_string(i) + ".ttf"), i % 7 == 3 ? "junk" : "FACES " + std::to_string(i % 3 + 1));
    add_source(fonts, false);
    std::uint64_t failed = 0;
    const auto expected = sequential_ids(collect_font_files(fonts, false), fake_parser_by_file_name, failed);
    auto result = scan_library(db(), app, fake_parser_by_file_name).value();
    EXPECT_EQ(result.added, expected.size());
    EXPECT_EQ(result.failed, failed);
    EXPECT_EQ(font_ids_in_write_order(), expected);
}

TEST_F(ScanFixture, FixtureFontsGiveTheIdsAndFailuresOfAOneByOneParse) {
    const fs::path fixtures = fs::path(ZELK_TEST_FIXTURES) / "fonts";
    write_file(fonts / "broken.ttf", "not a font");
    for (const auto& entry : fs::directory_iterator(fixtures)) fs::copy_file(entry.path(), fonts / entry.path().filename());
    add_source(fonts, false);
    std::uint64_t failed = 0;
    const auto expected = sequential_ids(collect_font_files(fonts, false), parse_font_bytes, failed);
    auto result = scan_library(db(), app).value();
    EXPECT_EQ(result.failed, failed);
    EXPECT_GE(failed, 1u);
    EXPECT_EQ(font_ids_in_write_order(), expected);
}

TEST_F(ScanFixture, IndexSourceWalksOneSourceWithoutEvents) {
    write_file(fonts / "a.ttc", "FACES 2");
    write_file(fonts / "sub" / "b.ttf", "FACES 1");
    write_file(dir / "other" / "c.ttf", "FACES 1");
    add_source(dir / "other", true);
    auto faces = index_source(db(), db::Source{0, fonts.string(), false, ""}, fake_parser_by_file_name);
    ASSERT_TRUE(faces.ok());
    EXPECT_EQ(faces.value(), 2u);
    EXPECT_EQ(font_ids(), (std::vector<std::string>{"a.ttc#0", "a.ttc#1"}));
    EXPECT_TRUE(sink->events.empty());
}

}  // namespace
}  // namespace zelk::index
