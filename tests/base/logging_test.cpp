/*
 * Tests the log file by writing records through the global logging functions and reading ZELK.log
 * back. The log calls take no logger object, so init_logging sets state that the tests share: they
 * point it at a temporary folder of their own and set an empty folder path at the end.
 * flush_logs() comes before the file is read, since records may still be buffered. Lines are
 * broken into fields so that the time of a record need not be known.
 */
#include "base/logging.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/files.h"
#include "support/temp_dir.h"
#include "support/text_scan.h"

namespace zelk::base {
namespace {
using zelk::test::read_all;

// "target|LEVEL|message" of a line laid out as [YYYY-MM-DD][HH:MM:SS][target][LEVEL] message.
std::optional<std::string> record_fields(std::string_view line) {
    // Digits where the shape has 9, the shape's own character elsewhere.
    constexpr std::string_view kStamp = "[9999-99-99][99:99:99][";
    if (line.size() < kStamp.size()) return std::nullopt;
    for (std::size_t i = 0; i < kStamp.size(); ++i) {
        if (kStamp[i] == '9' ? !test::is_digit(line[i]) : line[i] != kStamp[i]) return std::nullopt;
    }
    line.remove_prefix(kStamp.size());
    auto target_end = line.find("][");
    if (target_end == 0 || target_end == std::string_view::npos) return std::nullopt;
    auto target = line.substr(0, target_end);
    if (target.find_first_not_of("abcdefghijklmnopqrstuvwxyz_:") != std::string_view::npos) return std::nullopt;
    line.remove_prefix(target_end + 2);
    // A line with another level, DEBUG included, yields nullopt and so drops out of the
    // comparison.
    for (std::string_view level : {"INFO", "WARN", "ERROR"}) {
        std::string head = std::string(level) + "] ";
        if (line.starts_with(head)) return std::string(target) + "|" + std::string(level) + "|" + std::string(line.substr(head.size()));
    }
    return std::nullopt;
}

TEST(Logging, LineLayoutLevelsAndTargets) {
    test::TempDir dir;
    init_logging({.log_dir = dir.path(), .to_stdout = false});
    log_info("zelk_app_lib::db", "opened {}", "zelk.db");
    log_warn("zelk_app_lib", "careful");
    log_error("zelk_app_lib::index", "broken");
    flush_logs();
    auto text = read_all(dir / "ZELK.log");
    std::vector<std::string> seen;
    for (std::string_view rest = text; !rest.empty();) {
        auto end = rest.find('\n');
        if (end == std::string_view::npos) break;  // a line counts once it is ended
        if (auto fields = record_fields(rest.substr(0, end))) seen.push_back(*fields);
        rest.remove_prefix(end + 1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"zelk_app_lib::db|INFO|opened zelk.db", "zelk_app_lib|WARN|careful",
                                              "zelk_app_lib::index|ERROR|broken"}))
        << text;
    // Runs before dir goes out of scope, so the logger is no longer set to that folder when
    // TempDir is destroyed.
    init_logging({.log_dir = {}, .to_stdout = false});
}

TEST(Logging, FileIsStartedAnewPastTheLimit) {
    test::TempDir dir;
    init_logging({.log_dir = dir.path(), .to_stdout = false});
    const std::string filler(999, 'x');
    // Each message has at least 1001 characters, so 2100 of them pass 2,000,000 bytes even before
    // the rest of the record layout is counted.
    for (int i = 0; i < 2100; ++i) log_info("zelk_app_lib", "{} {}", i, filler);
    log_info("zelk_app_lib", "last record");
    flush_logs();
    auto size = std::filesystem::file_size(dir / "ZELK.log");
    EXPECT_LE(size, 2'000'000u);
    auto text = read_all(dir / "ZELK.log");
    EXPECT_NE(text.find("last record"), std::string::npos);
    // The closing bracket of the level anchors the match: record 10 reads `] 10 xxx` and does not
    // count.
    EXPECT_EQ(text.find("] 0 xxx"), std::string::npos) << "the first records must be gone";
    EXPECT_FALSE(std::filesystem::exists(dir / "ZELK.log.1"));
    init_logging({.log_dir = {}, .to_stdout = false});
}

// Texts from outside (file names above all) can hold any character: each record stays one line.
TEST(Logging, ControlCharactersAreEscaped) {
    struct Case {
        std::string message;
        std::string written;
    };
    const Case cases[] = {
        {"plain é text", "plain é text"},
        {"a\nb", "a\\nb"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
        {"next\u0085line", "next\\u0085line"},
        {"line\u2028sep\u2029par", "line\\u2028sep\\u2029par"},
        {"cut \xc2", "cut \xc2"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        init_logging({.log_dir = dir.path(), .to_stdout = false});
        log_warn("zelk_app_lib", "{}", c.message);
        flush_logs();
        auto text = read_all(dir / "ZELK.log");
        auto start = text.find("[WARN] ");
        ASSERT_NE(start, std::string::npos) << text;
        // 7 is the length of `[WARN] `. Comparing up to the end of the file also shows that the
        // record takes a single line.
        EXPECT_EQ(text.substr(start + 7), c.written + "\n") << c.written;
    }
    init_logging({.log_dir = {}, .to_stdout = false});
}

TEST(Logging, DebugRecordsOnlyAtDebugLevel) {
    test::TempDir dir;
    // No level is given here, and the default must hold back debug records.
    init_logging({.log_dir = dir.path(), .to_stdout = false});
    log_debug("zelk_app_lib", "hidden {}", 1);
    init_logging({.log_dir = dir.path(), .to_stdout = false, .level = LogLevel::Debug});
    log_debug("zelk_app_lib", "shown {}", 2);
    flush_logs();
    auto text = read_all(dir / "ZELK.log");
    EXPECT_EQ(text.find("hidden"), std::string::npos) << text;
    EXPECT_NE(text.find("][zelk_app_lib][DEBUG] shown 2\n"), std::string::npos) << text;
    init_logging({.log_dir = {}, .to_stdout = false});
}

}  // namespace
}  // namespace zelk::base
