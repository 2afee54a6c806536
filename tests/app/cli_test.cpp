// zelk-cli drives the real dispatcher; these run the built binary.
#include <gtest/gtest.h>

#include <fstream>

#include "base/json.h"

#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

TEST(Cli, PingGetLogPathAndUnknownCommand) {
    TempDir dir;
    auto ping = run_cli_invoke(dir.path(), "ping", "{}");
    EXPECT_EQ(ping.exit_code, 0) << ping.err;
    EXPECT_EQ(ping.out, "\"zelk-live-ok\"\n");
    // The reply is a JSON string: 12 characters, two quotes and the newline make 15.
    EXPECT_EQ(ping.out.size(), 12u + 3u);

    auto path = run_cli_invoke(dir.path(), "get_log_path", R"({"ignored":true})");
    EXPECT_EQ(path.exit_code, 0) << path.err;
    EXPECT_EQ(path.out, Json(dir.path().string()).dump() + "\n");

    // Command names are matched with their case, so "Ping" is unknown although "ping" exists.
    auto unknown = run_cli_invoke(dir.path(), "Ping", "{}");
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_EQ(unknown.err, "Command Ping not found\n");
    EXPECT_TRUE(unknown.out.empty());
}

TEST(Cli, LogsGoToTheDataDirectory) {
    TempDir dir;
    run_cli_invoke(dir.path(), "ping", "{}");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "logs"));
}

TEST(Cli, ADashReadsThePayloadFromStandardInput) {
    TempDir dir;
    // 40,000 ids are far more than one command-line argument may hold (128 KiB).
    Json ids = Json::array();
    // Each id has 64 characters, 63 times f and one digit, so the list holds only ten distinct
    // values. None is in the new catalog, hence the 0 deleted below.
    for (int i = 0; i < 40000; ++i) ids.push_back(std::string(63, 'f') + std::to_string(i % 10));
    const auto payload = dir / "payload.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // process reads it.
    std::ofstream(payload) << Json{{"ids", ids}}.dump();
    // The last argument names the file that becomes the process's standard input, and the empty
    // braces add no environment variables.
    auto r = run_process({ZELK_CLI_PATH, "--data-dir", dir.path().string(), "invoke", "delete_fonts", "-"}, {},
                         payload.string());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "0\n");

    std::ofstream(dir / "bad.json") << "{not json";
    auto bad = run_process({ZELK_CLI_PATH, "--data-dir", dir.path().string(), "invoke", "ping", "-"}, {},
                           (dir / "bad.json").string());
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.err.find("invalid JSON payload"), std::string::npos) << bad.err;
}

TEST(Cli, MalformedPayloadIsAClearError) {
    TempDir dir;
    // The same broken text as in the test above, now given as an argument, must end in the same
    // error.
    auto r = run_cli_invoke(dir.path(), "ping", "{not json");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("invalid JSON payload"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zelk::test

namespace zelk::test {
namespace {

TEST(Cli, DeeplyNestedPayloadIsRefusedNotACrash) {
    TempDir dir;
    // As deep as one command-line argument allows (128 KiB).
    const std::string deep = R"({"input":)" + std::string(50000, '[') + std::string(50000, ']') + "}";
    // The payload is 100,010 bytes, under the 131,072 that one argument may hold, so it reaches
    // the JSON parser. That parser must stop at its depth limit and report an ordinary error with
    // exit code 1, instead of recursing until the stack runs out.
    auto r = run_cli_invoke(dir.path(), "set_setting", deep);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("recursion limit exceeded"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zelk::test
