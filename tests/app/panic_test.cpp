#include "app/panic.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "app/logging.h"
#include "commands/command.h"
#include "db/db.h"
#include "support/temp_dir.h"

namespace zelk::app {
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

TEST(Panic, APanicInACommandReleasesTheCatalogLockAndNeverHangsLaterCalls) {
    test::TempDir dir;
    init_logging({.log_dir = dir.path(), .to_stdout = false});
    AppState state;
    state.db = db::Db::open(dir / "zelk.db").value();
    commands::Dispatcher d;
    d.add("t_panic_locked", [](commands::CommandContext& c) -> Result<Json> {
        auto guard = c.db().conn();
        panic("impossible state");
    });
    d.add("t_read", [](commands::CommandContext& c) -> Result<Json> {
        auto guard = c.db().conn();
        return Json(true);
    });
    d.add("t_throw_number", [](commands::CommandContext&) -> Result<Json> { throw 7; });

    EXPECT_EQ(d.invoke("t_panic_locked", Json::object(), state).error_text,
              "command t_panic_locked panicked: impossible state");
    // The lock was released on the way out; later users are told it is poisoned, on another
    // thread too, instead of waiting forever.
    std::string later;
    std::thread other([&] { later = d.invoke("t_read", Json::object(), state).error_text; });
    other.join();
    EXPECT_EQ(later.rfind("command t_read panicked: db mutex poisoned", 0), 0u) << later;

    EXPECT_EQ(d.invoke("t_throw_number", Json::object(), state).error_text,
              "command t_throw_number panicked: <non-string panic payload>");
    EXPECT_NE(read_log(dir).find("PANIC at command t_throw_number: <non-string panic payload>"), std::string::npos);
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
}  // namespace zelk::app
