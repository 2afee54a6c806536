#include "base/logging.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::base {
namespace {
using zelk::test::read_all;

TEST(Logging, LineLayoutLevelsAndTargets) {
    test::TempDir dir;
    init_logging({.log_dir = dir.path(), .to_stdout = false});
    log_info("zelk_app_lib::db", "opened {}", "zelk.db");
    log_warn("zelk_app_lib", "careful");
    log_error("zelk_app_lib::index", "broken");
    flush_logs();
    auto text = read_all(dir / "ZELK.log");
    std::regex line(R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[([a-z_:]+)\]\[(INFO|WARN|ERROR)\] (.*)\n)");
    std::vector<std::string> seen;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
        seen.push_back((*it)[1].str() + "|" + (*it)[2].str() + "|" + (*it)[3].str());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"zelk_app_lib::db|INFO|opened zelk.db", "zelk_app_lib|WARN|careful",
                                              "zelk_app_lib::index|ERROR|broken"}))
        << text;
    init_logging({.log_dir = {}, .to_stdout = false});
}

TEST(Logging, FileIsStartedAnewPastTheLimit) {
    test::TempDir dir;
    init_logging({.log_dir = dir.path(), .to_stdout = false});
    const std::string filler(999, 'x');
    for (int i = 0; i < 2100; ++i) log_info("zelk_app_lib", "{} {}", i, filler);
    log_info("zelk_app_lib", "last record");
    flush_logs();
    auto size = std::filesystem::file_size(dir / "ZELK.log");
    EXPECT_LE(size, 2'000'000u);
    auto text = read_all(dir / "ZELK.log");
    EXPECT_NE(text.find("last record"), std::string::npos);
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
        EXPECT_EQ(text.substr(start + 7), c.written + "\n") << c.written;
    }
    init_logging({.log_dir = {}, .to_stdout = false});
}

TEST(Logging, DebugRecordsOnlyAtDebugLevel) {
    test::TempDir dir;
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
