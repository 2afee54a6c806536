/*
 * Checks that a panic, or an exception no code catches, ends up in ZELK.log with its place and
 * message. One test panics in this process and catches the error; the other lets a worker thread
 * die in a child process and reads the log the child left on disk.
 */
#include "base/panic.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "base/logging.h"
#include "support/temp_dir.h"
#include "support/text_scan.h"

namespace zelk::base {
namespace {

// The flush comes first, so that records still held by the logger are in the file before it is
// read.
std::string read_log(const test::TempDir& dir) {
    flush_logs();
    std::ifstream in(dir / "ZELK.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "[zelk_app_lib][ERROR] PANIC at <…>panic_test.cpp:LINE:COLUMN: broken invariant", then on
// the next lines, after white space, the first backtrace frame "0: ".
bool has_panic_record(std::string_view log) {
    constexpr std::string_view kHead = "[zelk_app_lib][ERROR] PANIC at ";
    constexpr std::string_view kTail = ": broken invariant";
    for (auto at = log.find(kHead); at != std::string_view::npos; at = log.find(kHead, at + 1)) {
        auto rest = log.substr(at + kHead.size());
        auto line_end = rest.find('\n');
        // Without a line end no later match could have a frame after it either, so the search
        // stops here.
        if (line_end == std::string_view::npos) return false;
        auto where = rest.substr(0, line_end);
        if (!where.ends_with(kTail)) continue;
        where.remove_suffix(kTail.size());
        auto column_colon = where.rfind(':');
        if (column_colon == std::string_view::npos || !test::all_digits(where.substr(column_colon + 1))) continue;
        where = where.substr(0, column_colon);
        auto line_colon = where.rfind(':');
        if (line_colon == std::string_view::npos || !test::all_digits(where.substr(line_colon + 1))) continue;
        if (!where.substr(0, line_colon).ends_with("panic_test.cpp")) continue;
        auto frames = rest.substr(line_end + 1);
        auto first = frames.find_first_not_of(" \t\n\r\f\v");
        // A frame at offset 0 is refused, because white space must come before it.
        if (first != 0 && first != std::string_view::npos && frames.substr(first).starts_with("0: ")) return true;
    }
    return false;
}

TEST(Panic, LogsLocationMessageAndBacktraceAtErrorLevel) {
    test::TempDir dir;
    init_logging({.log_dir = dir.path(), .to_stdout = false});
    EXPECT_THROW(panic("broken invariant"), PanicError);
    auto log = read_log(dir);
    EXPECT_TRUE(has_panic_record(log)) << log;
    // Points logging away from the temporary folder before that folder goes out of scope.
    init_logging({.log_dir = {}, .to_stdout = false});
}

TEST(PanicDeathTest, AnUncaughtExceptionIsLoggedThenHandedToThePreviousHandler) {
    test::TempDir dir;
    EXPECT_DEATH(
        {
            init_logging({.log_dir = dir.path(), .to_stdout = false});
            install_panic_hook();
            std::thread([] { throw std::runtime_error("worker failed"); }).join();
        },
        "panicked at unknown:0:0:\nworker failed");
    auto log = read_log(dir);
    EXPECT_NE(log.find("[ERROR] PANIC at unknown:0:0: worker failed"), std::string::npos) << log;
}

}  // namespace
}  // namespace zelk::base
