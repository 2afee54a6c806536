// list_google_fonts through zelk-cli in a network namespace with nothing but loopback: both
// services are out of reach, so the built-in list answers.
#include <gtest/gtest.h>

#include "base/json.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

// Asks for the font list from a temporary home and compares the built-in answer. The table covers
// a limit of three and a limit of zero with a forced refresh; after it, an empty payload has to
// give all 32 families and a negative limit has to be refused. The runs share one data directory
// and one env map, so they follow each other on the same stored state.
TEST(ListGoogleFontsCli, OfflineListWithLimit) {
    TempDir dir;
    std::map<std::string, std::string> env{{"HOME", dir / "home"}, {"XDG_DATA_HOME", dir / "data"},
                                           {"XDG_CONFIG_HOME", dir / "config"}, {"APPDATA", dir / "roaming"}};
    struct Case {
        const char* args;
        std::string answer;
    };
    const Case cases[] = {
        {R"({"limit":3})",
         R"({"fonts":[{"family":"ABeeZee","category":"sans-serif","variants":["400","400italic"]},)"
         R"({"family":"Arvo","category":"serif","variants":["400","700","400italic","700italic"]},)"
         R"({"family":"Barlow","category":"sans-serif","variants":["100","300","400","500","600","700","800","900"]}],)"
         R"("source":"offline"})"},
        {R"({"limit":0,"forceRefresh":true})", R"({"fonts":[],"source":"offline"})"},
    };
    for (const auto& c : cases) {
        auto result = run_cli_invoke((dir / "data-dir").string(), "list_google_fonts", c.args, env);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        // Parsing and dumping again evens out whitespace, but the comparison is still on text, so
        // the order of members and of families counts too.
        EXPECT_EQ(Json::parse(result.out).dump(), c.answer) << c.args;
    }
    auto all = run_cli_invoke((dir / "data-dir").string(), "list_google_fonts", "{}", env);
    ASSERT_EQ(all.exit_code, 0) << all.err;
    EXPECT_EQ(Json::parse(all.out)["fonts"].size(), 32u);
    auto refused = run_cli_invoke((dir / "data-dir").string(), "list_google_fonts", R"({"limit":-1})", env);
    EXPECT_NE(refused.exit_code, 0);
}

}  // namespace
}  // namespace zelk::test
