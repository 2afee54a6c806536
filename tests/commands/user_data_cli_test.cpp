// Favorites toggled by many zelk-cli processes at once, as several windows or scripts would.
#include <gtest/gtest.h>

#include <thread>

#include "base/json.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

// Every toggle answers success, and the answers tell one consistent story: as many turned the
// favorite on as turned it off, so an even number of toggles ends where it began.
TEST(UserDataCli, ProcessesTogglingOneFavoriteEndConsistent) {
    constexpr int kProcesses = 8;
    constexpr int kTogglesEach = 4;
    TempDir tmp;
    const std::string data = (tmp / "data").string();
    const std::map<std::string, std::string> env{{"HOME", (tmp / "home").string()},
                                                 {"XDG_DATA_HOME", (tmp / "xdg-data").string()},
                                                 {"XDG_CONFIG_HOME", (tmp / "xdg-config").string()},
                                                 {"XDG_RUNTIME_DIR", (tmp / "xdg-runtime").string()}};
    ASSERT_EQ(run_cli_invoke(data, "ping", "{}", env).exit_code, 0);

    std::vector<std::vector<ProcessResult>> results(kProcesses);
    std::vector<std::thread> workers;
    for (int p = 0; p < kProcesses; ++p) {
        workers.emplace_back([&, p] {
            for (int t = 0; t < kTogglesEach; ++t)
                results[p].push_back(run_cli_invoke(data, "toggle_favorite", R"({"fontId":"shared"})", env));
        });
    }
    for (auto& w : workers) w.join();

    int turned_on = 0, turned_off = 0;
    for (const auto& mine : results) {
        for (const auto& r : mine) {
            ASSERT_EQ(r.exit_code, 0) << r.err;
            (r.out == "true\n" ? turned_on : turned_off) += 1;
        }
    }
    EXPECT_EQ(turned_on, turned_off);
    EXPECT_EQ(run_cli_invoke(data, "is_favorite", R"({"fontId":"shared"})", env).out, "false\n");
    EXPECT_EQ(run_cli_invoke(data, "list_favorites", "{}", env).out, "[]\n");
}

}  // namespace
}  // namespace zelk::test
