/*
 * Checks the font search rule against a shared table of cases, each with a query, a font's names
 * and the expected answer. The table is applied first to the matching function directly, then
 * through query_fonts on a real database, so that both give the same answers. A last test shows
 * that quotes and LIKE wildcards in a query count as plain text.
 */
#include "db/font_search.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "base/json.h"
#include "db/font_store.h"
#include "db/queries.h"
#include "support/sample_font.h"
#include "support/temp_dir.h"

namespace zelk::db {
namespace {

// The table the front end's search is held to as well.
Json search_cases() {
    std::ifstream in(std::string(ZELK_TEST_FIXTURES) + "/font_search_cases.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// Views into the case's own strings.
FontSearchNames names_of(const Json& n) {
    // get_ref hands out references to strings stored inside the Json, where get would make
    // temporaries that die with this statement. The Json passed in must therefore outlive the
    // result.
    return {n["familyName"].get_ref<const std::string&>(), n["subfamilyName"].get_ref<const std::string&>(),
            n["fullName"].get_ref<const std::string&>(), n["postscriptName"].get_ref<const std::string&>()};
}

FontRecord font_named(const std::string& id, const Json& names) {
    FontRecord f = test::sample_font(id, names["familyName"], names["subfamilyName"]);
    f.full_name = names["fullName"];
    f.postscript_name = names["postscriptName"];
    return f;
}

TEST(FontSearch, SharedCases) {
    Json cases = search_cases();
    // Without this check, an empty table would let the loop below pass without testing anything.
    ASSERT_GT(cases.size(), 20u);
    for (const auto& c : cases) {
        EXPECT_EQ(font_matches_search(font_search_key(c["query"].get<std::string>()), names_of(c["font"])),
                  c["matches"].get<bool>())
            << c["label"];
    }
}

// Through SQL: the whole table against one catalog, each query finding exactly its fonts.
TEST(FontSearch, ListFontsQueryAppliesTheRule) {
    test::TempDir dir;
    auto db = Db::open(dir / "zelk.db").value();
    Json cases = search_cases();
    auto conn = db->conn();
    // Each font's id is the index of its case, which lets the loop below get from a found row back
    // to its names.
    for (std::size_t i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(upsert_font(*conn, font_named(std::to_string(i), cases[i]["font"])).ok());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        FontFilter filter;
        filter.query = cases[i]["query"].get<std::string>();
        // The limit must stay above the number of cases, or an expected font could be cut off and
        // look unmatched.
        filter.limit = 1000;
        auto fonts = query_fonts(*conn, filter);
        ASSERT_TRUE(fonts.ok()) << fonts.error().display();
        bool found = false;
        // A query may also find fonts of other cases, so each row is held to the rule itself, and
        // only the case's own font is compared with the expected answer.
        for (const auto& f : *fonts) {
            EXPECT_TRUE(font_matches_search(font_search_key(*filter.query), names_of(cases[std::stoul(f.id)]["font"])))
                << cases[i]["label"] << " found " << f.id;
            found = found || f.id == std::to_string(i);
        }
        EXPECT_EQ(found, cases[i]["matches"].get<bool>()) << cases[i]["label"];
    }
}

TEST(FontSearch, QueryIsBoundNeverSpliced) {
    test::TempDir dir;
    auto db = Db::open(dir / "zelk.db").value();
    auto conn = db->conn();
    ASSERT_TRUE(upsert_font(*conn, test::sample_font("1", "Quote's", "Regular")).ok());
    // As LIKE patterns, "%" and "_" would match the stored font, yet they must find nothing. The
    // queries after the DROP text also need the table to be still there.
    for (const char* query : {"Quote's", "'); DROP TABLE fonts; --", "%", "_", "\\"}) {
        FontFilter filter;
        filter.query = query;
        auto fonts = query_fonts(*conn, filter);
        ASSERT_TRUE(fonts.ok()) << query;
        EXPECT_EQ(fonts->size(), std::string(query) == "Quote's" ? 1u : 0u) << query;
    }
}

}  // namespace
}  // namespace zelk::db
