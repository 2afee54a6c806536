/*
 * Checks what is left behind when a command handler panics while it holds the database connection.
 * The handler's guard is released by unwinding, the dispatcher turns the panic into an error
 * reply, and later calls that want the connection get an error instead of blocking. The log file
 * is then read back to see that the panic was recorded.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "base/logging.h"
#include "base/panic.h"
#include "commands/command.h"
#include "db/db.h"
#include "support/temp_dir.h"

namespace zelk::commands {
namespace {

// Flushes first, so that entries still waiting to be written are in the file when it is read.
std::string read_log(const test::TempDir& dir) {
    base::flush_logs();
    std::ifstream in(dir / "ZELK.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Panic, APanicInACommandReleasesTheCatalogLockAndNeverHangsLaterCalls) {
    test::TempDir dir;
    base::init_logging({.log_dir = dir.path(), .to_stdout = false});
    AppState state;
    state.db = db::Db::open(dir / "zelk.db").value();
    Dispatcher d;
    d.add("t_panic_locked", [](CommandContext& c) -> Result<Json> {
        // The guard is still alive when the panic is raised on the next line, so only unwinding
        // can release it.
        auto guard = c.db().conn();
        base::panic("impossible state");
    });
    d.add("t_read", [](CommandContext& c) -> Result<Json> {
        auto guard = c.db().conn();
        return Json(true);
    });
    d.add("t_throw_number", [](CommandContext&) -> Result<Json> { throw 7; });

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
    // Logging is shared by the whole process, so it is turned away from the temp dir before `dir`
    // is destroyed.
    base::init_logging({.log_dir = {}, .to_stdout = false});
}

}  // namespace
}  // namespace zelk::commands
