/*
 * Drives get_setting and set_setting through the library fixture with JSON payloads and checks
 * both the replies and the rows left in the settings table. One command writes and the other reads
 * back, so a round trip proves storage, while the row counts show that replacing a value adds no
 * row and that refused input leaves none. Each test builds its own fixture.
 */
#include "commands/settings_commands.h"

#include <gtest/gtest.h>

#include "support/library_fixture.h"

namespace zelk::commands {
namespace {

using test::LibraryFixture;

TEST(SettingsCommands, ValuesAreStoredUnchangedAndReplaced) {
    LibraryFixture f;
    // An unset key answers null; once an empty value is stored the answer is the empty string, so
    // the two stay distinguishable.
    EXPECT_EQ(f.ok("get_setting", R"({"key":"theme"})"), Json());
    EXPECT_EQ(f.ok("set_setting", R"({"input":{"key":"theme","value":""}})"), Json());
    EXPECT_EQ(f.ok("get_setting", R"({"key":"theme"})"), "");
    f.ok("set_setting", R"({"input":{"key":"theme","value":"dark"}})");
    EXPECT_EQ(f.ok("get_setting", R"({"key":"theme"})"), "dark");
    // Keys differ by case: writing Theme must leave theme at dark.
    f.ok("set_setting", R"({"input":{"key":"Theme","value":"light"}})");
    EXPECT_EQ(f.ok("get_setting", R"({"key":"theme"})"), "dark");
    EXPECT_EQ(f.ok("get_setting", R"({"key":"Theme"})"), "light");

    const std::string long_value(100000, 'x');
    f.ok("set_setting", Json{{"input", {{"key", "sync-enabled"}, {"value", "TRUE"}}}}.dump());
    f.ok("set_setting", Json{{"input", {{"key", ""}, {"value", long_value}}}}.dump());
    EXPECT_EQ(f.ok("get_setting", R"({"key":"sync-enabled"})"), "TRUE");
    EXPECT_EQ(f.ok("get_setting", R"({"key":""})"), long_value);
    // Four rows: theme, Theme, sync-enabled and the empty key. Rewriting theme added none.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM settings"), 4);
}

TEST(SettingsCommands, ExtraFieldsAreIgnored) {
    LibraryFixture f;
    f.ok("set_setting", R"({"input":{"key":"k","value":"v","note":1},"other":true})");
    EXPECT_EQ(f.ok("get_setting", R"({"key":"k","extra":null})"), "v");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM settings"), 1);
}

TEST(SettingsCommands, MalformedInputIsRefusedAndStoresNothing) {
    LibraryFixture f;
    struct Case {
        std::string payload;
        std::string error;
    };
    const std::string prefix = "invalid args `input` for command `set_setting`: ";
    const std::vector<Case> cases = {
        {R"({"input":{"key":"k"}})", prefix + "missing field `value`"},
        {R"({"input":{"key":"k","value":null}})", prefix + "invalid type: null, expected a string"},
        {R"({"input":{"value":"v"}})", prefix + "missing field `key`"},
        {R"({"input":{"key":"k","value":3}})", prefix + "invalid type: integer `3`, expected a string"},
        {R"({"input":"k=v"})", prefix + "invalid type: string \"k=v\", expected a map"},
        {R"({"key":"k","value":"v"})", prefix + "command set_setting missing required key input"},
    };
    for (const auto& c : cases) EXPECT_EQ(f.fails("set_setting", c.payload), c.error) << c.payload;
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM settings"), 0);
    // An explicit null here is reported as a missing key, not as a wrong type, unlike the null
    // value inside input above.
    EXPECT_EQ(f.fails("get_setting", R"({"key":null})"),
              "invalid args `key` for command `get_setting`: command get_setting missing required key key");
}

}  // namespace
}  // namespace zelk::commands
