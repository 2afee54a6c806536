#include "commands/user_data_commands.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/library_fixture.h"

namespace zelk::commands {
namespace {

using test::LibraryFixture;

std::string font(const std::string& id) { return Json{{"fontId", id}}.dump(); }

std::string stored(LibraryFixture& f, const std::string& column, const std::string& id) {
    auto guard = f.state.db->conn();
    auto st = guard->prepare("SELECT " + column + " FROM font_user_data WHERE font_id = ?").value();
    st.bind_text(1, id);
    return st.step().value() ? st.column_text(0) : "<no row>";
}

TEST(UserDataCommands, ToggleFlipsTheStateAndTheListGoesBack) {
    LibraryFixture f;
    f.ok("toggle_favorite", font("z"));
    auto before = f.ok("list_favorites");
    EXPECT_EQ(f.ok("is_favorite", font("a")), false);
    EXPECT_EQ(f.ok("toggle_favorite", font("a")), true);
    EXPECT_EQ(f.ok("is_favorite", font("a")), true);
    EXPECT_EQ(f.ok("list_favorites"), Json::array({"a", "z"}));
    EXPECT_EQ(f.ok("toggle_favorite", font("a")), false);
    EXPECT_EQ(f.ok("is_favorite", font("a")), false);
    EXPECT_EQ(f.ok("list_favorites"), before);
}

// Everything here happens within one second: the order must come from finer stamps.
TEST(UserDataCommands, FavouritesListNewestFirstWithinOneSecond) {
    LibraryFixture f;
    EXPECT_EQ(f.ok("list_favorites"), Json::array());
    f.ok("toggle_favorite", font("A"));
    f.ok("toggle_favorite", font("B"));
    EXPECT_EQ(f.ok("list_favorites"), Json::array({"B", "A"}));
    f.ok("toggle_favorite", font("A"));
    f.ok("toggle_favorite", font("A"));
    EXPECT_EQ(f.ok("list_favorites"), Json::array({"A", "B"}));

    // Equal stamps (as an import in one microsecond could write) still list the later write first.
    f.exec("UPDATE favorites SET added_at = '2026-01-01T00:00:00.000000Z'");
    f.ok("toggle_favorite", font("C"));
    f.exec("UPDATE favorites SET added_at = '2026-01-01T00:00:00.000000Z'");
    EXPECT_EQ(f.ok("list_favorites"), Json::array({"C", "A", "B"}));
}

TEST(UserDataCommands, RecentlyViewedNewestFirstWithinOneSecondWithoutDuplicates) {
    LibraryFixture f;
    for (const char* id : {"a", "b", "c"}) f.add_font(id, id);
    f.ok("mark_font_viewed", font("a"));
    f.ok("mark_font_viewed", font("b"));
    f.ok("mark_font_viewed", font("c"));
    EXPECT_EQ(f.ok("list_recently_viewed"), Json::array({"c", "b", "a"}));
    f.ok("mark_font_viewed", font("a"));
    EXPECT_EQ(f.ok("list_recently_viewed"), Json::array({"a", "c", "b"}));
    EXPECT_EQ(f.ok("list_recently_viewed", R"({"limit":2})"), Json::array({"a", "c"}));
}

TEST(UserDataCommands, RecentlyViewedLimitDefaultsTo50AndIsANonNegativeInteger) {
    LibraryFixture f;
    f.exec("BEGIN");
    for (int i = 0; i < 60; ++i) f.add_font(fmt::format("font-{:02}", i), "F");
    f.exec("COMMIT");
    for (int i = 0; i < 60; ++i) f.ok("mark_font_viewed", font(fmt::format("font-{:02}", i)));

    struct Case {
        std::string payload;
        std::size_t size;
    };
    for (const Case& c : std::vector<Case>{{"{}", 50},
                                           {R"({"limit":null})", 50},
                                           {R"({"limit":0})", 0},
                                           {R"({"limit":55})", 55},
                                           {R"({"limit":18446744073709551615})", 60}}) {
        auto ids = f.ok("list_recently_viewed", c.payload);
        EXPECT_EQ(ids.size(), c.size) << c.payload;
        if (c.size) {
            EXPECT_EQ(ids[0], "font-59") << c.payload;
        }
    }
    for (const char* bad : {R"({"limit":-1})", R"({"limit":1.5})", R"({"limit":1e2})", R"({"limit":"5"})"}) {
        EXPECT_EQ(f.fails("list_recently_viewed", bad).rfind("invalid args `limit` for command `list_recently_viewed`: ", 0),
                  0u)
            << bad;
    }
}

TEST(UserDataCommands, SampleTextAndViewTimeKeepEachOther) {
    LibraryFixture f;
    f.add_font("v", "V");
    EXPECT_EQ(f.ok("get_sample_text", font("v")), Json());
    f.ok("mark_font_viewed", font("v"));
    EXPECT_EQ(f.ok("get_sample_text", font("v")), "");
    auto viewed_at = stored(f, "last_viewed_at", "v");
    EXPECT_EQ(viewed_at.size(), std::string("2026-01-02T03:04:05.123456Z").size());

    EXPECT_EQ(f.ok("set_sample_text", R"({"fontId":"v","text":"Sphinx of black quartz"})"), Json());
    EXPECT_EQ(stored(f, "last_viewed_at", "v"), viewed_at);
    f.ok("mark_font_viewed", font("v"));
    EXPECT_EQ(f.ok("get_sample_text", font("v")), "Sphinx of black quartz");
    EXPECT_GT(stored(f, "last_viewed_at", "v"), viewed_at);

    f.ok("set_sample_text", R"({"fontId":"v","text":""})");
    EXPECT_EQ(f.ok("get_sample_text", font("v")), "");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM font_user_data"), 1);

    // A sample text alone is no view.
    f.add_font("s", "S");
    f.ok("set_sample_text", R"({"fontId":"s","text":"  ✓ any text, \"quoted\"\n"})");
    EXPECT_EQ(f.ok("get_sample_text", font("s")), "  ✓ any text, \"quoted\"\n");
    EXPECT_EQ(f.ok("list_recently_viewed"), Json::array({"v"}));
    EXPECT_EQ(f.fails("set_sample_text", R"({"fontId":"s"})"),
              "invalid args `text` for command `set_sample_text`: command set_sample_text missing required key text");
}

TEST(UserDataCommands, IdsOutsideTheCatalogAreKeptButNotListedAsViewed) {
    LibraryFixture f;
    f.add_font("in", "In");
    for (const char* id : {"in", "gone"}) {
        f.ok("toggle_favorite", font(id));
        f.ok("mark_font_viewed", font(id));
    }
    EXPECT_EQ(f.ok("list_favorites"), Json::array({"gone", "in"}));
    EXPECT_EQ(f.ok("list_recently_viewed"), Json::array({"in"}));
    f.ok("clear_library");
    EXPECT_EQ(f.ok("list_recently_viewed"), Json::array());
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM font_user_data"), 2);
    EXPECT_EQ(f.ok("list_favorites"), Json::array({"gone", "in"}));
}

TEST(UserDataCommands, OnlyASuccessfulToggleRunsTheSyncHook) {
    LibraryFixture f;
    f.add_font("x", "X");
    struct Case {
        std::string name;
        std::string payload;
        bool runs_hook;
    };
    const std::vector<Case> cases = {
        {"toggle_favorite", font("x"), true},
        {"toggle_favorite", font("x"), true},
        {"is_favorite", font("x"), false},
        {"list_favorites", "{}", false},
        {"set_sample_text", R"({"fontId":"x","text":"t"})", false},
        {"get_sample_text", font("x"), false},
        {"mark_font_viewed", font("x"), false},
        {"list_recently_viewed", "{}", false},
        {"get_setting", R"({"key":"k"})", false},
        {"set_setting", R"({"input":{"key":"k","value":"v"}})", false},
    };
    for (const auto& c : cases) {
        auto before = f.sync_runs;
        f.ok(c.name, c.payload);
        EXPECT_EQ(f.sync_runs - before, c.runs_hook ? 1u : 0u) << c.name << " " << c.payload;
    }

    auto before = f.sync_runs;
    f.fails("toggle_favorite", "{}");
    f.exec("DROP TABLE favorites");
    EXPECT_EQ(f.fails("toggle_favorite", font("x")), "database error: no such table: favorites");
    EXPECT_EQ(f.sync_runs, before);
}

}  // namespace
}  // namespace zelk::commands
