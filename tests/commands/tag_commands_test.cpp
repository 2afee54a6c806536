#include "commands/tag_commands.h"

#include <gtest/gtest.h>

#include "support/library_fixture.h"
#include "support/process.h"

namespace zelk::commands {
namespace {

using Fixture = test::LibraryFixture;

std::vector<std::string> tag_names(const Json& tags) {
    std::vector<std::string> names;
    for (const auto& t : tags) names.push_back(t["name"].get<std::string>());
    return names;
}

TEST(TagCommands, CreateReturnsTheIdOfTheNameAndKeepsTheFirstColour) {
    Fixture f;
    auto serif = f.ok("create_tag", R"({"name":"serif"})");
    auto again = f.ok("create_tag", R"({"name":"serif","color":"#ff0000"})");
    EXPECT_EQ(again, serif);
    auto upper = f.ok("create_tag", R"({"name":"Serif","color":"#00ff00"})");
    EXPECT_NE(upper, serif);
    f.ok("create_tag", R"({"name":"alpha","color":null})");
    f.ok("create_tag", R"({"name":""})");

    auto tags = f.ok("list_tags", "{}");
    EXPECT_EQ(tag_names(tags), (std::vector<std::string>{"", "alpha", "serif", "Serif"}));
    EXPECT_EQ(tags[2], (Json{{"id", serif}, {"name", "serif"}, {"color", ""}}));
    EXPECT_EQ(tags[3]["color"], "#00ff00");
    EXPECT_EQ(tags[1]["color"], "");
}

TEST(TagCommands, LinksAreAppliedOnceListedPerFontAndRemoved) {
    Fixture f;
    auto a = f.ok("create_tag", R"({"name":"b-tag"})").dump();
    auto b = f.ok("create_tag", R"({"name":"A-tag"})").dump();
    EXPECT_EQ(f.ok("apply_tag", "{\"tagId\":" + a + ",\"fontId\":\"not-in-catalog\"}"), Json());
    EXPECT_EQ(f.ok("apply_tag", "{\"tagId\":" + a + ",\"fontId\":\"not-in-catalog\"}"), Json());
    f.ok("apply_tag", "{\"tagId\":" + b + ",\"fontId\":\"not-in-catalog\"}");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM font_tags"), 2);
    EXPECT_EQ(tag_names(f.ok("list_tags_for_font", R"({"fontId":"not-in-catalog"})")),
              (std::vector<std::string>{"A-tag", "b-tag"}));
    EXPECT_EQ(f.ok("list_tags_for_font", R"({"fontId":"other"})"), Json::array());

    EXPECT_EQ(f.ok("remove_tag", "{\"tagId\":" + b + ",\"fontId\":\"not-in-catalog\"}"), Json());
    EXPECT_EQ(f.ok("remove_tag", "{\"tagId\":" + b + ",\"fontId\":\"not-in-catalog\"}"), Json());
    EXPECT_EQ(tag_names(f.ok("list_tags_for_font", R"({"fontId":"not-in-catalog"})")),
              std::vector<std::string>{"b-tag"});

    EXPECT_EQ(f.ok("delete_tag", "{\"id\":" + a + "}"), Json());
    EXPECT_EQ(f.ok("delete_tag", R"({"id":999})"), Json());
    EXPECT_EQ(f.ok("list_tags_for_font", R"({"fontId":"not-in-catalog"})"), Json::array());
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM font_tags"), 0);
    // Ids only grow: a deleted tag's id is not handed out again.
    EXPECT_GT(f.ok("create_tag", R"({"name":"b-tag"})").get<std::int64_t>(), std::stoll(b));
}

TEST(TagCommands, BatchesCountTheLinksTheyChange) {
    Fixture f;
    auto t = f.ok("create_tag", R"({"name":"t"})").dump();
    f.ok("apply_tag", "{\"tagId\":" + t + ",\"fontId\":\"b\"}");
    struct Case {
        const char* name;
        const char* ids;
        int count;
    };
    for (const Case& c : std::vector<Case>{
             {"apply_tag_to_fonts", R"(["a","a","b"])", 1},
             {"apply_tag_to_fonts", "[]", 0},
             {"apply_tag_to_fonts", R"(["c","d"])", 2},
             {"remove_tag_from_fonts", R"(["a","x","b","y"])", 2},
             {"remove_tag_from_fonts", "[]", 0},
             {"remove_tag_from_fonts", R"(["a"])", 0},
         }) {
        EXPECT_EQ(f.ok(c.name, "{\"tagId\":" + t + ",\"fontIds\":" + c.ids + "}"), c.count) << c.name << c.ids;
    }
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM font_tags"), 2);
}

TEST(TagCommands, AFailingBatchRollsBackEveryLink) {
    Fixture f;
    auto unknown = f.call("apply_tag_to_fonts", R"({"tagId":77,"fontIds":["a","b"]})");
    EXPECT_EQ(unknown.error_text, "database error: FOREIGN KEY constraint failed");
    EXPECT_EQ(f.call("apply_tag", R"({"tagId":77,"fontId":"a"})").error_text, unknown.error_text);

    auto t = f.ok("create_tag", R"({"name":"t"})").dump();
    f.exec("CREATE TRIGGER poison BEFORE INSERT ON font_tags WHEN NEW.font_id = 'poison' "
           "BEGIN SELECT RAISE(ABORT, 'poisoned id'); END");
    auto midway = f.call("apply_tag_to_fonts", "{\"tagId\":" + t + ",\"fontIds\":[\"a\",\"b\",\"poison\"]}");
    EXPECT_EQ(midway.error_text, "database error: poisoned id");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM font_tags"), 0);

    f.ok("apply_tag_to_fonts", "{\"tagId\":" + t + ",\"fontIds\":[\"a\",\"b\"]}");
    f.exec("CREATE TRIGGER keep BEFORE DELETE ON font_tags WHEN OLD.font_id = 'b' "
           "BEGIN SELECT RAISE(ABORT, 'kept id'); END");
    auto removal = f.call("remove_tag_from_fonts", "{\"tagId\":" + t + ",\"fontIds\":[\"a\",\"b\"]}");
    EXPECT_EQ(removal.error_text, "database error: kept id");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM font_tags"), 2);
}

TEST(TagCommands, OnlyTheFourChangingCommandsRunTheSyncHook) {
    Fixture f;
    auto t = f.ok("create_tag", R"({"name":"t"})").dump();
    struct Case {
        const char* name;
        std::string payload;
        bool runs_hook;
    };
    for (const Case& c : std::vector<Case>{
             {"list_tags", "{}", false},
             {"create_tag", R"({"name":"t","color":"red"})", true},
             {"create_tag", R"({"name":5})", false},
             {"apply_tag", "{\"tagId\":" + t + ",\"fontId\":\"a\"}", true},
             {"apply_tag", "{\"tagId\":" + t + ",\"fontId\":\"a\"}", true},
             {"apply_tag", R"({"tagId":999,"fontId":"a"})", false},
             {"apply_tag_to_fonts", "{\"tagId\":" + t + ",\"fontIds\":[]}", true},
             {"apply_tag_to_fonts", "{\"tagId\":" + t + ",\"fontIds\":[\"a\"]}", true},
             {"apply_tag_to_fonts", R"({"tagId":999,"fontIds":["a"]})", false},
             {"apply_tag_to_fonts", "{\"tagId\":" + t + ",\"fontIds\":[1]}", false},
             {"list_tags_for_font", R"({"fontId":"a"})", false},
             {"remove_tag", "{\"tagId\":" + t + ",\"fontId\":\"a\"}", false},
             {"remove_tag_from_fonts", "{\"tagId\":" + t + ",\"fontIds\":[\"a\"]}", false},
             {"delete_tag", R"({"id":1.5})", false},
             {"delete_tag", R"({"id":999})", true},
             {"delete_tag", "{\"id\":" + t + "}", true},
         }) {
        auto before = f.sync_runs;
        f.call(c.name, c.payload);
        EXPECT_EQ(f.sync_runs - before, c.runs_hook ? 1u : 0u) << c.name << " " << c.payload;
    }
}

TEST(TagCommands, TagsPersistAcrossCliRuns) {
    test::TempDir dir;
    auto created = test::run_cli_invoke(dir.path(), "create_tag", R"({"name":"keep","color":"#123"})");
    ASSERT_EQ(created.exit_code, 0) << created.err;
    auto listed = test::run_cli_invoke(dir.path(), "list_tags", "{}");
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(listed.out, "[{\"id\":" + created.out.substr(0, created.out.size() - 1) +
                              ",\"name\":\"keep\",\"color\":\"#123\"}]\n");
}

}  // namespace
}  // namespace zelk::commands
