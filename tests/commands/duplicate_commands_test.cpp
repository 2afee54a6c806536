/*
 * Checks how catalog rows are grouped as duplicates and how the losers of a group are deleted, by
 * sending find_duplicates, find_style_duplicates and keep_duplicate_winner through the dispatcher.
 * Rows are built by face or styled and stored through Catalog::add; call then returns the parsed
 * answer, fail the error text, and count reads the table directly to show what a deletion left.
 * Exact groups rest on file hash and face, near groups on names and vendor, style groups on
 * similar style values. A fresh Catalog is made for each test or table case, so rows never carry
 * over.
 */
#include "commands/duplicate_commands.h"

#include <gtest/gtest.h>

#include "app/command_table.h"
#include "app/headless.h"
#include "db/db.h"
#include "db/font_json.h"
#include "db/font_store.h"
#include "support/library_fixture.h"
#include "support/temp_dir.h"

namespace zelk::commands {
namespace {

// The id and the hash are separate arguments so that rows with different ids can share a hash,
// which is what exact duplicates need.
db::FontRecord face(std::string id, std::string sha, std::string family, std::string style = "Regular",
                    std::string vendor = "") {
    db::FontRecord f;
    f.id = std::move(id);
    // This reads f.id because the parameter id has already been moved from.
    f.path = "/fonts/" + f.id + ".ttf";
    f.sha256 = std::move(sha);
    f.family_name = std::move(family);
    f.subfamily_name = std::move(style);
    f.vendor_id = std::move(vendor);
    f.units_per_em = 1000;
    f.indexed_at = "2026-01-01T00:00:00Z";
    return f;
}

// A face whose hand-crafted style vector points at `x`, `cap` in two components.
db::FontRecord styled(std::string id, std::string family, float x, float cap) {
    // The id is used as the hash too, so styled rows with different ids cannot form an exact
    // group.
    auto f = face(id, id, std::move(family));
    f.x_height_em = x;
    f.cap_height_em = cap;
    return f;
}

struct Catalog : test::LibraryFixture {
    void add(const std::vector<db::FontRecord>& fonts) { add_fonts(fonts); }
    Json call(const std::string& name, const Json& payload = Json::object()) {
        auto reply = dispatcher.invoke(name, payload, state);
        EXPECT_TRUE(reply.ok) << reply.error_text;
        // A failed reply is recorded by the EXPECT above and then turned into a null Json, so the
        // test goes on and its own comparison fails as well.
        return reply.ok ? Json::parse(reply.json) : Json();
    }
    std::string fail(const std::string& name, const Json& payload) {
        auto reply = dispatcher.invoke(name, payload, state);
        EXPECT_FALSE(reply.ok);
        return reply.error_text;
    }
    // Counts through SQL instead of a command, so the check on a deletion does not depend on the
    // number the command itself reports.
    std::int64_t count() {
        auto guard = state.db->conn();
        auto st = guard->prepare("SELECT COUNT(*) FROM fonts").value();
        (void)st.step();
        return st.column_int64(0);
    }
};

std::vector<std::string> ids_of(const Json& group) {
    std::vector<std::string> ids;
    for (const auto& f : group["fonts"]) ids.push_back(f["id"].get<std::string>());
    // Sorting makes the comparison independent of member order; a test that cares about the order
    // reads the ids itself.
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(FindDuplicates, EmptyCatalogAnswersEmptyLists) {
    Catalog c;
    EXPECT_EQ(c.call("find_duplicates"), Json::array());
    EXPECT_EQ(c.call("find_style_duplicates"), Json::array());
}

TEST(FindDuplicates, ExactGroupsHoldOneFaceNeverTheFacesOfOneFile) {
    Catalog c;
    // aaa is a three-face collection; "old-aaa#1" is the same face as aaa#1 stored under an id
    // that does not follow its hash, the only way one face can be stored twice.
    c.add({face("aaa", "aaa", "Noto", "Regular"), face("aaa#1", "aaa", "Noto", "Bold"),
           face("aaa#2", "aaa", "Noto", "Italic"), face("bbb", "bbb", "Other"), face("old-aaa#1", "aaa", "Noto Old")});
    // Four rows carry the hash aaa, but a group needs the same face too. The part of the id after
    // "#" tells the faces apart, so aaa#1 and old-aaa#1 pair up while aaa and aaa#2 stay alone.
    auto groups = c.call("find_duplicates");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]["key"], "aaa#1");
    EXPECT_EQ(groups[0]["kind"], "exact");
    EXPECT_EQ(ids_of(groups[0]), (std::vector<std::string>{"aaa#1", "old-aaa#1"}));
    // Fonts go out in their full front-end form.
    auto guard = c.state.db->conn();
    for (const auto& f : groups[0]["fonts"]) {
        // The expected value is built from the row as read back from the database, not from the
        // record handed to add, so both sides have been through storage.
        auto want = Json::parse(db::font_to_json(db::get_font_by_id(*guard, f["id"].get<std::string>()).value()).dump());
        want["fileMissing"] = true;  // the fake paths are nowhere on disk
        EXPECT_EQ(f, want);
    }
    // The first key of the object is checked because key order is part of the answer, and the
    // equality checks above would not show it.
    EXPECT_EQ(groups[0].begin().key(), "key");
}

TEST(FindDuplicates, NearGroupNormalisation) {
    struct Side {
        const char* family;
        const char* style;
        const char* vendor;
    };
    struct Case {
        const char* name;
        Side a, b;
        const char* key;  // nullptr: no group
    };
    // Family and style are trimmed of spaces, lower-cased in ASCII and joined with "/": " Inter "
    // with "REGULAR " gives inter/regular. The vendor takes part in the match but not in the key.
    // The accented literals are split in two because a hex escape takes in all hex digits that
    // follow, and the "c" of "cole" is one.
    const Case cases[] = {
        {"trimmed and lower-cased", {" Inter ", "Regular", "RSMS"}, {"inter", "REGULAR ", "RSMS"}, "inter/regular"},
        {"vendor compared lower-cased", {"Inter", "Bold", "RSMS"}, {"Inter", "Bold", " rsms"}, "inter/bold"},
        {"empty vendors agree", {"Inter", "Bold", ""}, {"Inter", "Bold", ""}, "inter/bold"},
        {"different vendors", {"Inter", "Bold", "RSMS"}, {"Inter", "Bold", "GOOG"}, nullptr},
        {"different styles", {"Inter", "Bold", ""}, {"Inter", "Regular", ""}, nullptr},
        {"inner spaces are not collapsed", {"Inter  Tight", "Bold", ""}, {"Inter Tight", "Bold", ""}, nullptr},
        {"only spaces are trimmed", {"Inter\t", "Bold", ""}, {"Inter", "Bold", ""}, nullptr},
        {"quotes survive in the key", {"Say \"Hi\"", "Regular", ""}, {"say \"hi\"", "regular", ""},
         "say \"hi\"/regular"},
        {"only ASCII is lower-cased", {"\xc3\x89" "cole", "Bold", ""}, {"\xc3\xa9" "cole", "Bold", ""}, nullptr},
    };
    for (const auto& t : cases) {
        Catalog c;
        // The two rows have different hashes, so a group found here can only come from the names
        // and the vendor.
        c.add({face("h1", "h1", t.a.family, t.a.style, t.a.vendor), face("h2", "h2", t.b.family, t.b.style, t.b.vendor)});
        auto groups = c.call("find_duplicates");
        if (!t.key) {
            EXPECT_EQ(groups, Json::array()) << t.name;
            // Without a group there is no element 0 to look at, so the checks below are skipped.
            continue;
        }
        ASSERT_EQ(groups.size(), 1u) << t.name;
        EXPECT_EQ(groups[0]["kind"], "near") << t.name;
        EXPECT_EQ(groups[0]["key"], t.key) << t.name;
        EXPECT_EQ(ids_of(groups[0]), (std::vector<std::string>{"h1", "h2"})) << t.name;
    }
}

TEST(FindDuplicates, ExactGroupsComeFirstAndAFaceMayBeInBoth) {
    Catalog c;
    // x and x#1 share a file and are no duplicates; "old-x" is face 0 of x again; y has the
    // same names as x but another hash.
    c.add({face("x", "x", "Inter", "Regular"), face("x#1", "x", "Inter", "Bold"), face("old-x", "x", "Inter Old"),
           face("y", "y", "inter", "regular"), face("v1", "v1", "Sans", "Regular", "AAAA"),
           face("v2", "v2", "Sans", "Regular", "AAAA"), face("w1", "w1", "Sans", "Regular", "BBBB"),
           face("w2", "w2", "Sans", "Regular", "BBBB")});
    // Row x belongs to two groups: with old-x because both are face 0 of hash x, and with y
    // because their names agree once lower-cased. x#1 and y share neither face nor style, so x#1
    // is in no group.
    auto groups = c.call("find_duplicates");
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0]["kind"], "exact");
    EXPECT_EQ(ids_of(groups[0]), (std::vector<std::string>{"old-x", "x"}));
    // Only the place of the exact group is fixed. Near groups are collected and sorted by key and
    // then by ids, so their order among themselves does not matter, and the two sans/regular
    // groups still compare predictably.
    std::vector<std::pair<std::string, std::vector<std::string>>> near;
    for (std::size_t i = 1; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i]["kind"], "near");
        near.emplace_back(groups[i]["key"], ids_of(groups[i]));
    }
    std::sort(near.begin(), near.end());
    // Groups that differ only by vendor carry the same key.
    EXPECT_EQ(near, (decltype(near){{"inter/regular", {"x", "y"}},
                                    {"sans/regular", {"v1", "v2"}},
                                    {"sans/regular", {"w1", "w2"}}}));
}

TEST(FindStyleDuplicates, ChainedSimilarityFormsOneCluster) {
    Catalog c;
    // A-B and B-C are 15 degrees apart (cosine 0.966), A-C 30 degrees (0.866); D stands apart.
    c.add({styled("a", "Alpha", 1.0f, 0.0f), styled("b", "Beta Display", 0.9659258f, 0.2588190f),
           styled("c", "Gamma", 0.8660254f, 0.5f), styled("d", "Delta", 0.0f, 0.0f)});
    // The values of a, b and c are the cosine and sine of 0, 15 and 30 degrees. b links to both
    // neighbours, so a and c land in one group whether or not their own 0.866 would be enough. d
    // has zeros in both components and so no direction to compare.
    auto groups = c.call("find_style_duplicates");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]["kind"], "style");
    // The key is the family name of a member but not simply the first one: Alpha leads the list,
    // yet Beta Display is the key.
    EXPECT_EQ(groups[0]["key"], "Beta Display");
    // Members in list order: by family name.
    std::vector<std::string> ids;
    for (const auto& f : groups[0]["fonts"]) ids.push_back(f["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(FindStyleDuplicates, FontsBeyondTheFirst5000NeverAppear) {
    Catalog c;
    // All-zero vectors never pair; the two Zz fonts sort last and look alike.
    std::vector<db::FontRecord> fonts;
    // 4998 fillers plus z1 and z2 make exactly 5000 rows, so both look-alikes are still inside the
    // limit, in its last two places.
    for (int i = 0; i < 4998; ++i) {
        char id[16];
        // Zero padding makes the names sort in number order; "f04997" with its terminator needs 7
        // of the 16 bytes.
        std::snprintf(id, sizeof id, "f%05d", i);
        fonts.push_back(styled(id, std::string("A ") + id, 0, 0));
    }
    fonts.push_back(styled("z1", "Zz One", 0.5f, 0.5f));
    fonts.push_back(styled("z2", "Zz Two", 0.5f, 0.5f));
    c.add(fonts);
    auto groups = c.call("find_style_duplicates");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(ids_of(groups[0]), (std::vector<std::string>{"z1", "z2"}));

    // Two more fonts ahead of them in list order push both past the 5000th place.
    c.add({styled("p1", "A first", 0, 0), styled("p2", "A second", 0, 0)});
    // Both new names start with "A" and sort ahead of "Zz", which moves z1 to place 5001 and z2 to
    // 5002. The new rows have zero vectors and form no group of their own.
    EXPECT_EQ(c.call("find_style_duplicates"), Json::array());
}

TEST(KeepDuplicateWinner, DeletesOnlyTheDroppedRows) {
    struct Case {
        const char* name;
        const char* payload;
        std::int64_t answer;
        std::int64_t left;
    };
    // The answer is the number of rows really deleted, not the length of the list:
    // ["b","nope","c"] gives 2 and leaves 1 of the three rows. The kept id is skipped wherever it
    // appears in the list. In the last case keepId "A" names no row, and the deletion of "a" still
    // goes ahead.
    const Case cases[] = {
        {"only the kept id", R"({"keepId":"a","removeIds":["a","a"]})", 0, 3},
        {"empty list", R"({"keepId":"a","removeIds":[]})", 0, 3},
        {"kept id filtered out", R"({"keepId":"a","removeIds":["a","b"]})", 1, 2},
        {"unknown ids not counted", R"({"keepId":"a","removeIds":["b","nope","c"]})", 2, 1},
        {"repeated ids count once", R"({"keepId":"a","removeIds":["b","b"]})", 1, 2},
        {"comparison is case-sensitive", R"({"keepId":"A","removeIds":["a"]})", 1, 2},
    };
    for (const auto& t : cases) {
        Catalog c;
        c.add({face("a", "s", "F"), face("b", "s", "F"), face("c", "s", "F")});
        EXPECT_EQ(c.call("keep_duplicate_winner", Json::parse(t.payload)), t.answer) << t.name;
        EXPECT_EQ(c.count(), t.left) << t.name;
    }
}

TEST(KeepDuplicateWinner, MoreIdsThanOneStatementTakes) {
    Catalog c;
    std::vector<db::FontRecord> fonts;
    Json ids = Json::array();
    // 70000 ids are more than SQLite's default limit on bound parameters in one statement. Only
    // the first 2500 have rows, so the expected answer is 2500 and the other 67500 ids must add
    // nothing to it.
    for (int i = 0; i < 70000; ++i) {
        auto id = "id" + std::to_string(i);
        if (i < 2500) fonts.push_back(face(id, "same", "F"));
        ids.push_back(id);
    }
    c.add(fonts);
    c.add({face("keep", "same", "F")});
    EXPECT_EQ(c.call("keep_duplicate_winner", Json{{"keepId", "keep"}, {"removeIds", ids}}), 2500);
    EXPECT_EQ(c.count(), 1);
}

TEST(KeepDuplicateWinner, AFailurePartWayDeletesNothing) {
    Catalog c;
    std::vector<db::FontRecord> fonts;
    Json ids = Json::array();
    for (int i = 0; i < 2000; ++i) {
        fonts.push_back(face("id" + std::to_string(i), "same", "F"));
        ids.push_back("id" + std::to_string(i));
    }
    c.add(fonts);
    {
        // The last id sits in a later IN list than the first ones.
        auto guard = c.state.db->conn();
        // RAISE(ABORT) undoes only the statement that hit the trigger and leaves earlier ones in
        // the transaction as they are. Rows removed by an earlier IN list therefore come back only
        // if the command rolls the whole deletion back.
        ASSERT_TRUE(guard->exec("CREATE TRIGGER refuse BEFORE DELETE ON fonts WHEN old.id = 'id1999' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .ok());
    }
    EXPECT_EQ(c.fail("keep_duplicate_winner", Json{{"keepId", "k"}, {"removeIds", ids}}), "database error: refused");
    // All 2000 rows have to be there again, including those whose own DELETE had already
    // succeeded.
    EXPECT_EQ(c.count(), 2000);
}

TEST(FindDuplicates, AnUnreadableRowFailsTheWholeAnswer) {
    Catalog c;
    c.add({face("a", "s", "F"), face("b", "s", "F"), face("n1", "n1", "Near"), face("n2", "n2", "Near")});
    {
        auto guard = c.state.db->conn();
        // The UPDATE itself succeeds, so the error arises only when the row is read. 70000 is more
        // than 16 bits can hold, the width that units per em has in a font file.
        ASSERT_TRUE(guard->exec("UPDATE fonts SET units_per_em = 70000 WHERE id = 'n2'").ok());
    }
    // a and b form a readable exact group, but it is not returned on its own: one bad row, even
    // one that matters only to the near groups, turns the whole answer into an error.
    EXPECT_EQ(c.fail("find_duplicates", Json::object()).rfind("database error: ", 0), 0u);
    EXPECT_EQ(c.fail("find_style_duplicates", Json::object()).rfind("database error: ", 0), 0u);
}

TEST(KeepDuplicateWinner, LeavesUserDataOfDroppedFonts) {
    Catalog c;
    c.add({face("a", "s", "F"), face("b", "s", "F")});
    {
        auto guard = c.state.db->conn();
        ASSERT_TRUE(guard->exec("INSERT INTO favorites (font_id, added_at) VALUES ('b', 'now')").ok());
    }
    // Deleting the font row must not cascade: the favorite of b stays in its table although the
    // font it refers to is gone.
    EXPECT_EQ(c.call("keep_duplicate_winner", Json{{"keepId", "a"}, {"removeIds", {"b"}}}), 1);
    auto guard = c.state.db->conn();
    auto st = guard->prepare("SELECT COUNT(*) FROM favorites WHERE font_id = 'b'").value();
    (void)st.step();
    EXPECT_EQ(st.column_int64(0), 1);
}

TEST(KeepDuplicateWinner, ArgumentErrorsDeleteNothing) {
    Catalog c;
    c.add({face("a", "s", "F"), face("b", "s", "F")});
    EXPECT_EQ(c.fail("keep_duplicate_winner", Json{{"removeIds", {"b"}}}),
              "invalid args `keepId` for command `keep_duplicate_winner`: command keep_duplicate_winner missing "
              "required key keepId");
    EXPECT_EQ(c.fail("keep_duplicate_winner", Json{{"keepId", "a"}, {"removeIds", "b"}}),
              "invalid args `removeIds` for command `keep_duplicate_winner`: invalid type: string \"b\", expected a "
              "sequence");
    // The first list element is valid and names an existing row, so this also shows that the whole
    // list is checked before anything is deleted.
    EXPECT_EQ(c.fail("keep_duplicate_winner", Json{{"keepId", "a"}, {"removeIds", {"b", 3}}}),
              "invalid args `removeIds` for command `keep_duplicate_winner`: invalid type: integer `3`, expected a "
              "string");
    // One count at the end covers all three calls, since any deletion among them would leave fewer
    // than two rows.
    EXPECT_EQ(c.count(), 2);
}

}  // namespace
}  // namespace zelk::commands
