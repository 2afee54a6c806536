#include "base/panic.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "base/logging.h"
#include "support/temp_dir.h"

namespace zelk::base {
namespace {

std::string read_log(const test::TempDir& dir) {
    flush_logs();
    std::ifstream in(dir / "ZELK.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Panic, LogsLocationMessageAndBacktraceAtErrorLevel) {
    test::TempDir dir;
    init_logging({.log_dir = dir.path(), .to_stdout = false});
    EXPECT_THROW(panic("broken invariant"), PanicError);
    auto log = read_log(dir);
    std::regex record(R"(\[zelk_app_lib\]\[ERROR\] PANIC at [^\n]*panic_test\.cpp:\d+:\d+: broken invariant\n\s+0: )");
    EXPECT_TRUE(std::regex_search(log, record)) << log;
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
