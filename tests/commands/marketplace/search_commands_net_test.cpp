// marketplace_refresh against the local HTTPS rig, and marketplace_search through zelk-cli with
// no network at all, where the built-in tables answer.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "marketplace/disk_cache_io.h"
#include "support/env_scope.h"
#include "support/files.h"
#include "support/https_rig.h"
#include "support/library_fixture.h"
#include "support/process.h"

namespace zelk::commands {
namespace {

using test::shared_rig;

TEST(MarketplaceRefresh, GathersOnceAndTheNextSearchServesIt) {
    test::TempDir cache_dir;
    test::EnvScope env({{"APPDATA", cache_dir.path().string()}});
    shared_rig().reset();
    const std::pair<const char*, std::string> routes[] = {
        {"api.fontsource.org", "/v1/fonts"},
        {"fonts.google.com", "/metadata/fonts"},
        {"api.github.com", "/orgs/velvetyne/repos"},
        {"api.fontshare.com", "/v2/fonts"},
    };
    shared_rig().set({.host = "api.fontsource.org", .path = "/v1/fonts",
                      .body = R"([{"id":"zz-top","family":"Zz Top","category":"display","weights":[400],"styles":["normal"],"variable":false}])"});
    shared_rig().set({.host = "fonts.google.com", .path = "/metadata/fonts", .body = "{\"family\":\"Arvo\"}\n"});
    shared_rig().set({.host = "api.github.com", .path = "/orgs/velvetyne/repos", .body = "[]"});
    shared_rig().set({.host = "api.fontshare.com", .path = "/v2/fonts", .body = R"([{"slug":"satoshi"}])"});

    test::LibraryFixture f;
    f.state.app.transport = shared_rig().transport();
    Json count = f.ok("marketplace_refresh");
    ASSERT_TRUE(count.is_number_unsigned()) << count.dump();
    EXPECT_EQ(count.get<std::uint64_t>(), 3u + 49 + 22);
    Json all = f.ok("marketplace_search", R"({"limit":5000})");
    EXPECT_EQ(all.size(), count.get<std::uint64_t>());
    EXPECT_EQ(f.ok("marketplace_search", R"({"query":"zz top"})")[0]["id"], "zz-top");
    for (const auto& [host, path] : routes) EXPECT_EQ(shared_rig().stats(host, path).count, 1) << host;
    auto file = zelk::marketplace::disk_cache_io::parse_disk_file(
        test::read_all(cache_dir / "ZELK" / "marketplace-catalog.json"));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->size(), all.size());
}

TEST(MarketplaceSearchCli, OfflineAnswersFromTheBuiltInTables) {
    test::TempDir dir;
    std::map<std::string, std::string> env{{"HOME", dir / "home"}, {"XDG_DATA_HOME", dir / "data"},
                                           {"XDG_CONFIG_HOME", dir / "config"}, {"APPDATA", dir / "roaming"}};
    auto result = test::run_cli_invoke((dir / "data-dir").string(), "marketplace_search", R"({"query":"inter"})", env);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    Json answer = Json::parse(result.out);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0]["family"], "Inter");
    EXPECT_EQ(answer[0]["source"], "google");
    auto file = zelk::marketplace::disk_cache_io::parse_disk_file(
        test::read_all(dir / "roaming" / "ZELK" / "marketplace-catalog.json"));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->size(), 32u + 36 + 49 + 22 - 5);
    // Each answered entry in the one entry form, as the file holds it.
    for (const auto& e : answer) {
        auto read = zelk::marketplace::parse_entry(e.dump());
        ASSERT_TRUE(read.ok()) << e.dump();
        EXPECT_EQ(zelk::marketplace::entry_json_text(*read), e.dump());
        EXPECT_NE(std::find(file->begin(), file->end(), *read), file->end()) << e.dump();
    }
}

}  // namespace
}  // namespace zelk::commands
