/*
 * Drives the library commands by name against a database and checks both the replies and the rows
 * left behind. A test builds its own fixture, seeds it with add_font or raw SQL, then calls ok for
 * the parsed reply or fails for the error text. The commands join up through the font id: link
 * rows store it, so they can outlive the font row or be removed along with it. Row counts and ids
 * such as tag 1 rely on the database starting out without them.
 */
#include "commands/library_commands.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "db/font_json.h"
#include "support/library_fixture.h"

namespace zelk::commands {
namespace {

using test::LibraryFixture;

// Pads to 64 hex digits, so 1 becomes 63 zeros and a 1, and 100000 ends in 186a0. Different
// non-negative numbers give different ids of equal length.
std::string hex_id(int n) { return fmt::format("{:064x}", n); }

// Keeps the order of the reply, so comparing the result checks the sorting as well as the members.
std::vector<std::string> families_of(const Json& fonts) {
    std::vector<std::string> out;
    for (const auto& f : fonts) out.push_back(f["familyName"].get<std::string>());
    return out;
}

TEST(LibraryCommands, GetFontAnswersTheRecordOrFontNotFound) {
    LibraryFixture f;
    f.add_font(hex_id(1), "Alpha");
    auto font = f.ok("get_font", Json{{"id", hex_id(1)}}.dump());
    // The expected record comes from the same sample and serializer as the stored one, so the
    // comparison shows exactly what the command adds to it.
    auto want = db::font_to_json(test::sample_font(hex_id(1), "Alpha"));
    want["fileMissing"] = true;  // the sample's path is nowhere on disk
    EXPECT_EQ(font, want);
    EXPECT_EQ(f.fails("get_font", Json{{"id", hex_id(2)}}.dump()), "font not found: " + hex_id(2));
    // A missing key and a wrong type share the prefix naming argument and command, but end in
    // different reasons.
    EXPECT_EQ(f.fails("get_font", "{}"), "invalid args `id` for command `get_font`: command get_font missing required key id");
    EXPECT_EQ(f.fails("get_font", R"({"id":7})"),
              "invalid args `id` for command `get_font`: invalid type: integer `7`, expected a string");
}

TEST(LibraryCommands, StatsCountFacesAndExactFamilyNames) {
    LibraryFixture f;
    // Comparing the dumped text fixes the key order too: fonts stands before families, which is
    // not alphabetical.
    EXPECT_EQ(f.ok("library_stats").dump(), R"({"fonts":0,"families":0})");
    f.add_font(hex_id(1), "Alpha", "Regular");
    f.add_font(hex_id(2), "Alpha", "Bold");
    f.add_font(hex_id(3), "Beta");
    EXPECT_EQ(f.ok("library_stats").dump(), R"({"fonts":3,"families":2})");
    // A family differing only in case counts on its own: four faces now, in the families Alpha,
    // Beta and alpha.
    f.add_font(hex_id(4), "alpha");
    EXPECT_EQ(f.ok("library_stats").dump(), R"({"fonts":4,"families":3})");
}

TEST(LibraryCommands, FamiliesSortWithoutCaseAndGroupExactly) {
    LibraryFixture f;
    EXPECT_EQ(f.ok("list_families"), Json::array());
    f.add_font(hex_id(1), "Zed");
    f.add_font(hex_id(2), "beta");
    f.add_font(hex_id(3), "Alpha", "Regular");
    f.add_font(hex_id(4), "Alpha", "Bold");
    // Each pair is a family and its face count. Plain byte order would put Zed before beta, since
    // capitals have lower codes.
    EXPECT_EQ(f.ok("list_families").dump(), R"([["Alpha",2],["beta",1],["Zed",1]])");
}

TEST(LibraryCommands, ListFontsFiltersPagesAndClamps) {
    LibraryFixture f;
    // One transaction around the 520 inserts spares SQLite a commit for each of them.
    f.exec("BEGIN");
    // The three-digit padding makes name order equal number order, and 520 faces are more than the
    // default page of 500.
    for (int i = 0; i < 520; ++i) f.add_font(hex_id(i), fmt::format("Family {:03}", i));
    f.exec("COMMIT");
    // These two sort before the Family rows and bring the total to 522. Byte order would put ABD
    // first, so abc in front shows that case is ignored.
    f.add_font(hex_id(1000), "abc");
    f.add_font(hex_id(1001), "ABD");
    // Only ABD gets this category and licence, so a filter that works finds exactly one row.
    f.exec("UPDATE fonts SET category = 'display', license_type = 'mit' WHERE id = '" + hex_id(1001) + "'");

    struct Case {
        std::string payload;
        std::size_t size;
        std::string first_family;
    };
    // Limits below 1 become 1 and a negative offset becomes 0. Display and script add no
    // condition, so the count stays at the page size or at 522, and an empty licence does the
    // same. An empty family, however, is compared exactly and finds nothing. The query "y 51"
    // finds Family 510 to 519, which is ten rows. The query with the accented capital is trimmed
    // and folded to ab, and the underscore in a_c is plain text, not a wildcard.
    const std::vector<Case> cases = {
        {"{}", 500, "abc"},
        {R"({"limit":0})", 1, "abc"},
        {R"({"limit":-3})", 1, "abc"},
        {R"({"limit":100000})", 522, "abc"},
        {R"({"limit":null,"offset":null})", 500, "abc"},
        {R"({"offset":-5,"limit":2})", 2, "abc"},
        {R"({"offset":2,"limit":1})", 1, "Family 000"},
        {R"({"offset":600})", 0, ""},
        {R"({"category":"display"})", 1, "ABD"},
        {R"({"category":"Display"})", 500, "abc"},
        {R"({"category":"script","limit":50000})", 522, "abc"},
        {R"({"licenseType":"mit"})", 1, "ABD"},
        {R"({"licenseType":""})", 500, "abc"},
        {R"({"family":""})", 0, ""},
        {R"({"family":"abc"})", 1, "abc"},
        {R"({"family":"ABC"})", 0, ""},
        {R"({"query":"AB"})", 2, "abc"},
        {R"({"query":"a_c"})", 0, ""},
        {R"({"query":" \u00c1B "})", 2, "abc"},
        {R"({"query":"y 51"})", 10, "Family 510"},
        {R"({"query":"","limit":3})", 3, "abc"},
        {R"({"query":"ab","category":"display","licenseType":"mit","family":"ABD"})", 1, "ABD"},
        {R"({"unknownMember":true,"limit":1})", 1, "abc"},
    };
    for (const auto& c : cases) {
        auto fonts = f.ok("list_fonts", c.payload);
        // This has to be an ASSERT: it ends the test before fonts[0] is read from a reply that is
        // shorter than expected.
        ASSERT_EQ(fonts.size(), c.size) << c.payload;
        if (c.size) {
            EXPECT_EQ(fonts[0]["familyName"], c.first_family) << c.payload;
        }
    }
    EXPECT_EQ(families_of(f.ok("list_fonts", R"({"limit":3})")),
              (std::vector<std::string>{"abc", "ABD", "Family 000"}));

    for (const char* bad : {R"({"limit":"10"})", R"({"limit":1.5})", R"({"offset":true})", R"({"query":5})"}) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The rest of the message depends on the argument and is left open.
        EXPECT_EQ(f.fails("list_fonts", bad).rfind("invalid args `", 0), 0u) << bad;
    }
}

TEST(LibraryCommands, ClearLibraryEmptiesFontsOnlyAndTheSameFontsComeBackWithTheirData) {
    LibraryFixture f;
    f.add_font(hex_id(1), "Alpha");
    f.exec("INSERT INTO tags (name) VALUES ('t')");
    // Tag 1 is the id that the first insert into the empty tags table receives; collection 1 below
    // works the same way.
    f.exec("INSERT INTO font_tags VALUES ('" + hex_id(1) + "', 1)");
    f.exec("INSERT INTO collections (name, created_at) VALUES ('c', '2026-01-01T00:00:00.000000Z')");
    f.exec("INSERT INTO collection_fonts VALUES (1, '" + hex_id(1) + "')");
    f.exec("INSERT INTO sources (path, added_at) VALUES ('/fonts', '2026-01-01T00:00:00.000000Z')");
    f.exec("INSERT INTO settings VALUES ('k', 'v')");
    f.ok("toggle_favorite", Json{{"fontId", hex_id(1)}}.dump());
    f.ok("mark_font_viewed", Json{{"fontId", hex_id(1)}}.dump());

    EXPECT_EQ(f.ok("clear_library"), Json());
    EXPECT_EQ(f.ok("list_fonts"), Json::array());
    EXPECT_EQ(f.ok("library_stats").dump(), R"({"fonts":0,"families":0})");
    // Each of these tables was given exactly one row above, so a count of 1 shows that nothing was
    // removed from it.
    for (const char* table : {"tags", "font_tags", "collections", "collection_fonts", "sources", "settings",
                              "favorites", "font_user_data"}) {
        EXPECT_EQ(f.count(std::string("SELECT COUNT(*) FROM ") + table), 1) << table;
    }
    // The viewing row is still in font_user_data, but the list leaves out an id that has no font
    // row.
    EXPECT_EQ(f.ok("list_recently_viewed"), Json::array());

    f.add_font(hex_id(1), "Alpha");  // a rescan of the same file gives the same id
    EXPECT_EQ(f.ok("is_favorite", Json{{"fontId", hex_id(1)}}.dump()), true);
    EXPECT_EQ(f.ok("list_recently_viewed"), Json::array({hex_id(1)}));
}

// A font that is tagged, in two collections, favourite, viewed and activated.
void link_everywhere(LibraryFixture& f, const std::string& id) {
    // OR IGNORE lets several fonts share tag 1 and collections 1 and 2, so the helper can be
    // called once for each font.
    f.exec("INSERT OR IGNORE INTO tags (id, name) VALUES (1, 't')");
    f.exec("INSERT OR IGNORE INTO collections (id, name, created_at) VALUES (1, 'a', 'x'), (2, 'b', 'x')");
    f.exec("INSERT INTO font_tags VALUES ('" + id + "', 1)");
    f.exec("INSERT INTO collection_fonts VALUES (1, '" + id + "'), (2, '" + id + "')");
    f.exec("INSERT INTO activation_state VALUES ('" + id + "', 'temporary', 'x')");
    f.exec("INSERT INTO favorites VALUES ('" + id + "', 'x')");
    f.exec("INSERT INTO font_user_data VALUES ('" + id + "', 'sample', 'x')");
}

// Adds up the font row and the rows of five link tables. A font passed through link_everywhere
// gives 1 + 1 + 1 + 1 + 1 + 2 = 7, the 2 being its collections.
std::int64_t rows_naming(LibraryFixture& f, const std::string& id) {
    std::int64_t total = f.count("SELECT COUNT(*) FROM fonts WHERE id = '" + id + "'");
    for (const char* table : {"activation_state", "favorites", "font_user_data", "font_tags", "collection_fonts"}) {
        total += f.count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE font_id = '" + id + "'");
    }
    return total;
}

TEST(LibraryCommands, DeleteFontRemovesTheRowAndEveryLinkOfThatIdOnly) {
    LibraryFixture f;
    f.add_font(hex_id(1), "Alpha");
    f.add_font(hex_id(2), "Beta");
    link_everywhere(f, hex_id(1));
    link_everywhere(f, hex_id(2));
    ASSERT_EQ(rows_naming(f, hex_id(1)), 7);

    EXPECT_EQ(f.ok("delete_font", Json{{"id", hex_id(1)}}.dump()), Json());
    EXPECT_EQ(rows_naming(f, hex_id(1)), 0);
    EXPECT_EQ(rows_naming(f, hex_id(2)), 7);
    // The shared tag and the two collections stay, 1 + 2 = 3; only the links to them go.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM tags") + f.count("SELECT COUNT(*) FROM collections"), 3);
    EXPECT_EQ(f.fails("get_font", Json{{"id", hex_id(1)}}.dump()), "font not found: " + hex_id(1));
    // Deleting an unknown id succeeds with null, whereas get_font reports an error for one.
    EXPECT_EQ(f.ok("delete_font", Json{{"id", "unknown"}}.dump()), Json());
}

TEST(LibraryCommands, DeleteFontStopsAtTheFirstFailingTableKeepingEarlierDeletes) {
    LibraryFixture f;
    f.add_font(hex_id(1), "Alpha");
    link_everywhere(f, hex_id(1));
    // With the table gone, the delete fails partway, and the row counts below reveal the order of
    // the steps: fonts and favorites are emptied before font_tags, while collection_fonts comes
    // after it and keeps both rows. The earlier deletes are not rolled back.
    f.exec("DROP TABLE font_tags");
    EXPECT_EQ(f.fails("delete_font", Json{{"id", hex_id(1)}}.dump()), "database error: no such table: font_tags");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM fonts"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM favorites"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM collection_fonts"), 2);
}

TEST(LibraryCommands, DeleteFontsCountsRowsRemovedOverAnyNumberOfIds) {
    LibraryFixture f;
    EXPECT_EQ(f.ok("delete_fonts", R"({"ids":[]})"), 0);
    f.add_font(hex_id(1), "Alpha");
    f.add_font(hex_id(2), "Beta");
    link_everywhere(f, hex_id(1));
    // The answer counts font rows removed, not ids sent: the repeated id counts once, the unknown
    // one not at all, and link rows are left out.
    EXPECT_EQ(f.ok("delete_fonts", Json{{"ids", {hex_id(1), hex_id(1), "nothing"}}}.dump()), 1);
    EXPECT_EQ(rows_naming(f, hex_id(1)), 0);
    EXPECT_EQ(f.ok("list_families").dump(), R"([["Beta",1]])");

    // More ids than one statement may bind: existing ones spread over every slice.
    f.exec("BEGIN");
    std::vector<std::string> ids;
    // Every 997th id gets a font, from i = 0 to i = 39880, which makes 41. The other ids match
    // nothing.
    for (int i = 0; i < 40000; ++i) {
        ids.push_back(hex_id(100000 + i));
        if (i % 997 == 0) {
            f.add_font(ids.back(), "Many");
            link_everywhere(f, ids.back());
        }
    }
    f.exec("COMMIT");
    // The first id comes again 40000 places later, and its font must still be counted once.
    ids.push_back(hex_id(100000));
    auto existing = f.count("SELECT COUNT(*) FROM fonts WHERE family_name = 'Many'");
    ASSERT_EQ(existing, 41);
    EXPECT_EQ(f.ok("delete_fonts", Json{{"ids", ids}}.dump()), existing);
    // The one font left is Beta, which was not in either list.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM fonts"), 1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM favorites") + f.count("SELECT COUNT(*) FROM font_tags") +
                  f.count("SELECT COUNT(*) FROM collection_fonts") + f.count("SELECT COUNT(*) FROM font_user_data") +
                  f.count("SELECT COUNT(*) FROM activation_state"),
              0);
}

TEST(LibraryCommands, DeleteFontsFailingAnywhereChangesNothing) {
    LibraryFixture f;
    f.add_font(hex_id(1), "Alpha");
    link_everywhere(f, hex_id(1));
    // The same failure as in the delete_font test, but here the fonts and favorites rows survive,
    // because the whole batch is undone.
    f.exec("DROP TABLE font_tags");
    EXPECT_EQ(f.fails("delete_fonts", Json{{"ids", {hex_id(1)}}}.dump()), "database error: no such table: font_tags");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM fonts"), 1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM favorites"), 1);
    // One element of the wrong type refuses the list as a whole, before any delete.
    EXPECT_EQ(f.fails("delete_fonts", R"({"ids":["a",1]})"),
              "invalid args `ids` for command `delete_fonts`: invalid type: integer `1`, expected a string");
    // The connection is left outside any transaction.
    EXPECT_TRUE(f.state.db->conn()->autocommit());
}

TEST(LibraryCommands, NoneOfThemRunsTheSyncHook) {
    LibraryFixture f;
    f.add_font(hex_id(1), "Alpha");
    f.add_font(hex_id(2), "Beta");
    // Read after the fonts are added, so that only the commands below could change it.
    auto before = f.sync_runs;
    f.ok("list_fonts");
    f.ok("get_font", Json{{"id", hex_id(1)}}.dump());
    f.ok("library_stats");
    f.ok("list_families");
    f.ok("delete_font", Json{{"id", hex_id(1)}}.dump());
    f.ok("delete_fonts", Json{{"ids", {hex_id(2)}}}.dump());
    f.ok("clear_library");
    EXPECT_EQ(f.sync_runs, before);
}

}  // namespace
}  // namespace zelk::commands
