/*
 * Drives the collection commands through the library fixture with JSON payloads and checks the
 * replies, the error texts and the rows left in the database. Most tests create a collection,
 * splice the returned id into later payloads, and then read the result back through a list command
 * or a direct SQL count. The fixture also counts runs of the sync hook, which shows whether a
 * command announced a change. Each test builds its own fixture, so ids and counts start afresh.
 */
#include "commands/collection_commands.h"

#include <gtest/gtest.h>

#include <set>

#include "support/library_fixture.h"
#include "support/sample_font.h"

namespace zelk::commands {
namespace {

using Fixture = test::LibraryFixture;

// Keeps the order of the reply, so comparing the result with a vector also checks the sorting.
std::vector<std::string> names_of(const Json& collections) {
    std::vector<std::string> names;
    for (const auto& c : collections) names.push_back(c["name"].get<std::string>());
    return names;
}

// Returns the new id as JSON text, ready to be spliced into a payload; callers use `std::stoll`
// where they need the number. Without a parent the `parentId` key is left out altogether.
std::string create(Fixture& f, const std::string& name, std::optional<std::int64_t> parent = std::nullopt) {
    Json args{{"name", name}, {"collectionType", "static"}};
    if (parent) args["parentId"] = *parent;
    return f.ok("create_collection", args.dump()).dump();
}

// Builds a chain three levels deep beside three more top-level collections, so that both the
// listing and the delete have something they must leave alone.
TEST(CollectionCommands, TreeIsListedOneLevelAtATimeAndDeletedWithItsSubtree) {
    Fixture f;
    auto root = create(f, "root");
    auto child = create(f, "child", std::stoll(root));
    auto grandchild = create(f, "grandchild", std::stoll(child));
    create(f, "Beta");
    create(f, "alpha");
    create(f, "");

    // Names sort without regard to case: by byte value `Beta` would come before `alpha`. The empty
    // name is allowed and comes first, and `child` and `grandchild` are absent because they have a
    // parent.
    EXPECT_EQ(names_of(f.ok("list_collections", "{}")), (std::vector<std::string>{"", "alpha", "Beta", "root"}));
    // An explicit null means the same as no `parentId`: the four top-level collections.
    EXPECT_EQ(names_of(f.ok("list_collections", R"({"parentId":null})")).size(), 4u);
    EXPECT_EQ(names_of(f.ok("list_collections", "{\"parentId\":" + root + "}")), std::vector<std::string>{"child"});
    EXPECT_EQ(names_of(f.ok("list_collections", "{\"parentId\":" + child + "}")),
              std::vector<std::string>{"grandchild"});
    EXPECT_EQ(f.ok("list_collections", "{\"parentId\":" + grandchild + "}"), Json::array());
    // An unknown parent gives an empty list, not an error.
    EXPECT_EQ(f.ok("list_collections", R"({"parentId":999})"), Json::array());

    auto one = f.ok("list_collections", "{\"parentId\":" + root + "}")[0];
    EXPECT_EQ(one.size(), 6u);
    std::vector<std::string> keys;
    for (auto it = one.begin(); it != one.end(); ++it) keys.push_back(it.key());
    // Member order is part of the check, and members without a value are still present, as
    // `ruleJson` is here with null.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "type", "ruleJson", "parentId", "createdAt"}));
    EXPECT_EQ(one["parentId"].dump(), root);
    EXPECT_TRUE(one["ruleJson"].is_null());

    // Neither `f1` nor `f2` is in the catalog; membership rows are accepted all the same. Three
    // collections with two fonts each make the six rows counted next.
    for (const auto& id : {root, child, grandchild})
        f.ok("add_fonts_to_collection", "{\"collectionId\":" + id + ",\"fontIds\":[\"f1\",\"f2\"]}");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM collection_fonts"), 6);

    EXPECT_EQ(f.ok("delete_collection", "{\"id\":" + root + "}"), Json());
    // Six collections were created and the delete takes root, child and grandchild, so three stay.
    // Their membership rows go with them.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM collections"), 3);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM collection_fonts"), 0);
    EXPECT_EQ(f.ok("list_collections", "{\"parentId\":" + root + "}"), Json::array());
    // Unlike the listing by parent above, listing the fonts of a collection that is gone is an
    // error.
    auto gone = f.call("list_collection_fonts", "{\"collectionId\":" + grandchild + "}");
    EXPECT_EQ(gone.error_text, "collection not found: " + grandchild);
}

// A refused create must leave no row and must not run the sync hook.
TEST(CollectionCommands, CreateRefusesBadTypeAndUnknownParent) {
    Fixture f;
    struct Case {
        const char* payload;
        const char* error;
    };
    // The type is matched exactly, so a capital letter or a leading space is enough to refuse it.
    // The message repeats the input unchanged, hence the two spaces before `smart`. The unknown
    // parent is caught by the foreign key, so its text comes from the database.
    for (const Case& c : std::vector<Case>{
             {R"({"name":"a","collectionType":"Static"})", "invalid collection type: Static"},
             {R"({"name":"a","collectionType":" smart"})", "invalid collection type:  smart"},
             {R"({"name":"a","collectionType":"static","parentId":41})", "database error: FOREIGN KEY constraint failed"},
         }) {
        auto runs = f.sync_runs;
        auto r = f.call("create_collection", c.payload);
        EXPECT_EQ(r.error_text, c.error) << c.payload;
        EXPECT_EQ(f.sync_runs, runs) << c.payload;
    }
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM collections"), 0);

    // Name and rule are stored unchanged; a rule given with a static collection is kept, unused.
    auto id = f.ok("create_collection", R"({"name":" x; DROP TABLE collections","collectionType":"static","ruleJson":"{"})");
    auto listed = f.ok("list_collections", "{}")[0];
    EXPECT_EQ(listed["id"], id);
    EXPECT_EQ(listed["name"], " x; DROP TABLE collections");
    EXPECT_EQ(listed["type"], "static");
    EXPECT_EQ(listed["ruleJson"], "{");
    // The stored rule `{` is not valid JSON, but a static collection lists by membership and so
    // never trips over it.
    EXPECT_EQ(f.ok("list_collection_fonts", "{\"collectionId\":" + id.dump() + "}"), Json::array());
}

TEST(CollectionCommands, MembershipAddsRemovesAndSkipsFontsNotInTheCatalog) {
    Fixture f;
    f.add_font("f1", "One");
    f.add_font("f2", "Two");
    auto id = create(f, "c");
    // Opens the payload with the collection id and closes the brace; `rest` must therefore start
    // with a comma or be empty.
    auto in = [&](const std::string& rest) { return "{\"collectionId\":" + id + rest + "}"; };

    EXPECT_EQ(f.ok("add_font_to_collection", in(",\"fontId\":\"f1\"")), Json());
    // Adding a member again succeeds and leaves the single row in place.
    EXPECT_EQ(f.ok("add_font_to_collection", in(",\"fontId\":\"f1\"")), Json());
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM collection_fonts"), 1);
    // The reply counts the ids given, not the rows gained: `f2`, `f2` and `gone` answer 3 but add
    // only two rows, which makes three together with `f1`.
    EXPECT_EQ(f.ok("add_fonts_to_collection", in(",\"fontIds\":[\"f2\",\"f2\",\"gone\"]")), 3);
    EXPECT_EQ(f.ok("add_fonts_to_collection", in(",\"fontIds\":[]")), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM collection_fonts"), 3);

    auto fonts = f.ok("list_collection_fonts", in(""));
    // `gone` has a membership row but no catalog row, so only two of the three members are listed.
    ASSERT_EQ(fonts.size(), 2u);
    std::set<std::string> ids{fonts[0]["id"].get<std::string>(), fonts[1]["id"].get<std::string>()};
    EXPECT_EQ(ids, (std::set<std::string>{"f1", "f2"}));
    EXPECT_EQ(fonts[0].size(), 39u);  // the record and fileMissing: the fixture's paths are nowhere on disk
    EXPECT_EQ(fonts[0]["fileMissing"], true);

    EXPECT_EQ(f.ok("remove_font_from_collection", in(",\"fontId\":\"f1\"")), Json());
    // Removing a font that was never a member succeeds and changes nothing.
    EXPECT_EQ(f.ok("remove_font_from_collection", in(",\"fontId\":\"never\"")), Json());
    EXPECT_EQ(f.ok("list_collection_fonts", in("")).size(), 1u);

    // With the catalog emptied the collection lists as empty, whereas an id with no collection is
    // still an error.
    f.exec("DELETE FROM fonts");
    EXPECT_EQ(f.ok("list_collection_fonts", in("")), Json::array());
    EXPECT_EQ(f.call("list_collection_fonts", R"({"collectionId":42})").error_text, "collection not found: 42");
}

// A batch is all or nothing, whether the collection is unknown from the start or one insert fails
// on the way.
TEST(CollectionCommands, BatchIntoAMissingCollectionOrFailingMidwayLeavesNothing) {
    Fixture f;
    auto missing = f.call("add_fonts_to_collection", R"({"collectionId":7,"fontIds":["a","b"]})");
    EXPECT_EQ(missing.error_text, "database error: FOREIGN KEY constraint failed");
    EXPECT_EQ(f.call("add_font_to_collection", R"({"collectionId":7,"fontId":"a"})").error_text, missing.error_text);

    auto id = create(f, "c");
    // The trigger lets `a` and `b` in and aborts on the third id. The count of 0 further down
    // therefore shows that finished inserts were rolled back, not merely that the batch was
    // refused up front.
    f.exec("CREATE TRIGGER poison BEFORE INSERT ON collection_fonts WHEN NEW.font_id = 'poison' "
           "BEGIN SELECT RAISE(ABORT, 'poisoned id'); END");
    auto runs = f.sync_runs;
    auto r = f.call("add_fonts_to_collection", "{\"collectionId\":" + id + ",\"fontIds\":[\"a\",\"b\",\"poison\",\"c\"]}");
    EXPECT_EQ(r.error_text, "database error: poisoned id");
    EXPECT_EQ(f.sync_runs, runs);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM collection_fonts"), 0);
    // The connection is out of the transaction again.
    EXPECT_EQ(f.ok("add_fonts_to_collection", "{\"collectionId\":" + id + ",\"fontIds\":[\"a\"]}"), 1);
}

// Renaming or deleting an id that does not exist answers null like a real change, and the one
// existing collection stays.
TEST(CollectionCommands, RenameAndDeleteOfUnknownIdsSucceed) {
    Fixture f;
    auto id = create(f, "old");
    EXPECT_EQ(f.ok("rename_collection", "{\"id\":" + id + ",\"name\":\"New\"}"), Json());
    EXPECT_EQ(f.ok("list_collections", "{}")[0]["name"], "New");
    EXPECT_EQ(f.ok("rename_collection", R"({"id":999,"name":"x"})"), Json());
    EXPECT_EQ(f.ok("delete_collection", R"({"id":999})"), Json());
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM collections"), 1);
}

// A smart collection takes its fonts from its rule alone, so a row in `collection_fonts` must not
// bring a font into the list.
TEST(CollectionCommands, SmartCollectionsListByRuleAndIgnoreMembershipRows) {
    Fixture f;
    auto sans = test::sample_font("x1", "Sansa");
    sans.category = db::FontCategory::SansSerif;
    // `s1` keeps the category that `sample_font` gives it, which the serif rule below matches;
    // only `x1` is set to another one.
    f.add_fonts({test::sample_font("s1", "Serifa"), sans});
    auto none = f.ok("create_collection", R"({"name":"n","collectionType":"smart"})");
    auto bad = f.ok("create_collection", R"({"name":"b","collectionType":"smart","ruleJson":"not json"})");
    auto serif = f.ok("create_collection",
                      R"({"name":"s","collectionType":"smart","ruleJson":"{\"rules\":[{\"field\":\"category\",\"op\":\"eq\",\"value\":\"serif\"}]}"})");
    // Plants a membership row for the font the rule rejects. If membership counted, the last check
    // would find two fonts.
    f.ok("add_font_to_collection", "{\"collectionId\":" + serif.dump() + ",\"fontId\":\"x1\"}");

    // A smart collection without a rule matches nothing, not everything.
    EXPECT_EQ(f.ok("list_collection_fonts", "{\"collectionId\":" + none.dump() + "}"), Json::array());
    // Create accepted this rule text unchecked; the error appears only when the collection is
    // listed.
    EXPECT_EQ(f.call("list_collection_fonts", "{\"collectionId\":" + bad.dump() + "}").error_text,
              "invalid smart-collection rule");
    auto fonts = f.ok("list_collection_fonts", "{\"collectionId\":" + serif.dump() + "}");
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0]["id"], "s1");
}

// With 40000 ids, a statement binding one parameter per id would exceed SQLite's default limit of
// 32766, so neither the insert nor the listing may depend on that.
TEST(CollectionCommands, ListsOfAnyLengthFillAndListACollection) {
    Fixture f;
    constexpr int kFonts = 40000;
    Json ids = Json::array();
    std::vector<db::FontRecord> fonts_in;
    for (int i = 0; i < kFonts; ++i) {
        std::string id = "font-" + std::to_string(i);
        // Only 97 family names are used, so about 412 fonts share each one and the ids alone tell
        // them apart.
        fonts_in.push_back(test::sample_font(id, "Family " + std::to_string(i % 97)));
        ids.push_back(id);
    }
    f.add_fonts(fonts_in);
    auto id = create(f, "big");
    EXPECT_EQ(f.ok("add_fonts_to_collection", Json{{"collectionId", std::stoll(id)}, {"fontIds", ids}}.dump()), kFonts);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM collection_fonts"), kFonts);

    auto fonts = f.ok("list_collection_fonts", "{\"collectionId\":" + id + "}");
    ASSERT_EQ(fonts.size(), static_cast<std::size_t>(kFonts));
    // The size check alone would miss a font listed twice in place of another; the set shows that
    // all ids are distinct.
    std::set<std::string> seen;
    for (const auto& font : fonts) seen.insert(font["id"].get<std::string>());
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kFonts));
}

// The hook runs once per successful create, rename, add or delete, even when nothing changed in
// the database, as with the rename of id 999 or the repeated add. It stays still for lists,
// errors, an empty batch and a removal.
TEST(CollectionCommands, OnlyChangesThatSucceedRunTheSyncHook) {
    Fixture f;
    auto id = create(f, "c");
    struct Case {
        const char* name;
        std::string payload;
        bool runs_hook;
    };
    const std::string in = "{\"collectionId\":" + id;
    // The rows run in order on one fixture, so the delete of the real collection has to stay last.
    for (const Case& c : std::vector<Case>{
             {"list_collections", "{}", false},
             {"create_collection", R"({"name":"d","collectionType":"smart"})", true},
             {"rename_collection", "{\"id\":" + id + ",\"name\":\"e\"}", true},
             {"rename_collection", R"({"id":999,"name":"e"})", true},
             {"add_font_to_collection", in + ",\"fontId\":\"a\"}", true},
             {"add_font_to_collection", in + ",\"fontId\":\"a\"}", true},
             {"add_font_to_collection", R"({"collectionId":999,"fontId":"a"})", false},
             {"add_fonts_to_collection", in + ",\"fontIds\":[\"a\",\"b\"]}", true},
             {"add_fonts_to_collection", in + ",\"fontIds\":[]}", false},
             {"add_fonts_to_collection", R"({"collectionId":999,"fontIds":["a"]})", false},
             {"remove_font_from_collection", in + ",\"fontId\":\"a\"}", false},
             {"list_collection_fonts", in + "}", false},
             {"create_collection", R"({"name":"d","collectionType":"folder"})", false},
             {"rename_collection", R"({"id":"1","name":"e"})", false},
             {"delete_collection", R"({"id":999})", true},
             {"delete_collection", "{\"id\":" + id + "}", true},
         }) {
        // Comparing the difference checks each call by itself, and a batch of two fonts must still
        // count as one run.
        auto before = f.sync_runs;
        f.call(c.name, c.payload);
        EXPECT_EQ(f.sync_runs - before, c.runs_hook ? 1u : 0u) << c.name << " " << c.payload;
    }
}

}  // namespace
}  // namespace zelk::commands
