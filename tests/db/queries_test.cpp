/*
 * Fills a temporary database with a few fonts or sources and checks the list queries on it:
 * limits, order, grouping, and how an unreadable row is reported. Font lists come in two forms, as
 * records from query_fonts and as JSON text from query_fonts_json, and one test holds the two to
 * the same bytes. The ids helpers reduce either form to a list of ids, so the tests can compare
 * plain strings.
 */
#include "db/queries.h"

#include <set>

#include <gtest/gtest.h>

#include "db/font_json.h"
#include "db/font_store.h"
#include "support/sample_font.h"
#include "support/temp_dir.h"

namespace zelk::db {
namespace {

using Ids = std::vector<std::string>;

class Queries : public ::testing::Test {
protected:
    void SetUp() override { db_ = Db::open(dir_ / "zelk.db").value(); }

    // Only the listed fields vary between rows; the rest comes from sample_font. The id decides
    // whether a call adds a row or replaces one, so tests pass a different id each time.
    void add(const std::string& id, const std::string& family, const std::string& style,
             FontCategory category = FontCategory::SansSerif, const std::string& license_type = "") {
        FontRecord f = test::sample_font(id, family, style);
        f.category = category;
        f.license_type = license_type;
        auto conn = db_->conn();
        ASSERT_TRUE(upsert_font(*conn, f).ok());
    }

    Ids ids(const Result<std::vector<FontRecord>>& fonts) {
        // EXPECT is used because an ASSERT can't return from a function that has a result. A
        // failed query therefore also yields an empty list, and the guard below keeps the error
        // from being dereferenced.
        EXPECT_TRUE(fonts.ok()) << (fonts.ok() ? "" : fonts.error().display());
        Ids out;
        if (fonts.ok())
            for (const auto& f : *fonts) out.push_back(f.id);
        return out;
    }

    // Parsing the text also proves that the streamed output is a complete JSON document.
    Ids ids(const Result<std::string>& json) {
        EXPECT_TRUE(json.ok()) << (json.ok() ? "" : json.error().display());
        Ids out;
        if (json.ok())
            for (const auto& f : Json::parse(*json)) out.push_back(f["id"]);
        return out;
    }

    Ids family(const std::string& name) {
        FontFilter filter;
        filter.family = name;
        return ids(query_fonts_json(*db_->conn(), filter));
    }

    test::TempDir dir_;
    std::shared_ptr<Db> db_;
};

TEST_F(Queries, QueryFontsUsesLimitAsGiven) {
    add("1", "A", "Regular");
    add("2", "B", "Regular");
    auto conn = db_->conn();
    FontFilter all;
    // A limit of 0 is passed on just the same and gives no rows, so neither value is swapped for a
    // default.
    all.limit = -1;  // SQLite: no limit
    EXPECT_EQ(ids(query_fonts(*conn, all)), (Ids{"1", "2"}));
    FontFilter none;
    none.limit = 0;
    EXPECT_EQ(ids(query_fonts(*conn, none)), Ids{});
}

TEST_F(Queries, OneUnreadableRowFailsTheList) {
    add("1", "A", "Regular");
    add("2", "B", "Regular");
    // 70000 doesn't fit the 16-bit field, so this row fails when it is converted, not when the SQL
    // runs.
    ASSERT_TRUE(db_->conn()->exec("UPDATE fonts SET units_per_em = 70000 WHERE id = '2'").ok());
    // The caller gets an error and not a shortened list, although the first row is readable.
    auto fonts = query_fonts_json(*db_->conn(), FontFilter{});
    ASSERT_FALSE(fonts.ok());
    EXPECT_EQ(fonts.error().display().rfind("database error: ", 0), 0u);
    // The filter leaves the broken row out of the result, so it is never converted and the query
    // works again.
    EXPECT_EQ(family("A"), Ids{"1"});
}

TEST_F(Queries, StreamedListIsTheRecordsJson) {
    add("1", "beta", "Bold", FontCategory::Serif, "ofl");
    add("2", "Alpha", "regular");
    add("3", "alpha", "Bold", FontCategory::Monospace);
    // Stored JSON that does not decode goes out as the default value, as a read record has it.
    ASSERT_TRUE(db_->conn()->exec("UPDATE fonts SET features_json = '{', axes_json = '[1]', "
                                  "outline_metrics_json = NULL, license_url = NULL WHERE id = '3'")
                    .ok());
    auto conn = db_->conn();
    // The limits cover a single element, which needs no separator, a list cut short with a row
    // left over, and one far above the three rows stored.
    for (std::int64_t limit : {1, 2, 50000}) {
        FontFilter filter;
        filter.limit = limit;
        // Compares text, so key order and number formatting have to match too, not just the
        // values.
        EXPECT_EQ(query_fonts_json(*conn, filter).value(), fonts_json_text(query_fonts(*conn, filter).value()));
    }
}

TEST_F(Queries, ListOrderComesFromItsIndex) {
    // The unfiltered first page (as style duplicates and the audit read it) walks
    // idx_fonts_list_order instead of sorting the whole table.
    auto conn = db_->conn();
    auto plan = conn->prepare("EXPLAIN QUERY PLAN SELECT id FROM fonts WHERE 1=1 ORDER BY family_name COLLATE "
                              "NOCASE, subfamily_name COLLATE NOCASE LIMIT 5000 OFFSET 0")
                    .value();
    std::string steps;
    while (plan.step().value()) steps += plan.column_text(3) + "\n";
    // Exactly one step is expected. If SQLite had to sort, the plan would have a further line for
    // a temporary B-tree, and without the index the scan line would read differently.
    EXPECT_EQ(steps, "SCAN fonts USING INDEX idx_fonts_list_order\n");
}

TEST_F(Queries, FamilyCounts) {
    EXPECT_TRUE(family_counts(*db_->conn()).value().empty());
    add("1", "beta", "Bold");
    add("2", "Alpha", "Regular");
    add("3", "alpha", "Bold");
    add("4", "Alpha", "Bold");
    auto counts = family_counts(*db_->conn()).value();
    ASSERT_EQ(counts.size(), 3u);
    // beta sorts after both spellings of alpha only when case is ignored in the ordering; the
    // result is therefore fixed for this one entry.
    EXPECT_EQ(counts[2], (std::pair<std::string, std::int64_t>{"beta", 1}));
    // Case-variants group apart but sort together.
    std::set<std::pair<std::string, std::int64_t>> alphas(counts.begin(), counts.begin() + 2);
    // The sort treats the two spellings as equal, so their relative order is open, and a set
    // compares them without depending on it.
    EXPECT_EQ(alphas, (std::set<std::pair<std::string, std::int64_t>>{{"Alpha", 2}, {"alpha", 1}}));
}

TEST_F(Queries, Sources) {
    auto conn = db_->conn();
    EXPECT_TRUE(list_sources(*conn).value().empty());
    // The later source goes in first and so gets id 1. This makes order by id and order by time
    // differ, and the checks below can tell which one is used.
    ASSERT_TRUE(conn->exec("INSERT INTO sources (path, recursive, added_at) VALUES"
                           " ('/late', 1, '2026-01-02T00:00:00.000000Z'),"
                           " ('/early', 0, '2026-01-01T00:00:00.000000Z')")
                    .ok());
    auto sources = list_sources(*conn).value();
    ASSERT_EQ(sources.size(), 2u);
    // Id 2 in first place shows that the list follows added_at. The stored 0 comes back as false.
    EXPECT_EQ(sources[0], (Source{2, "/early", false, "2026-01-01T00:00:00.000000Z"}));
    EXPECT_EQ(sources[1].path, "/late");
    EXPECT_TRUE(sources[1].recursive);
    EXPECT_EQ(to_json(sources[0]).dump(),
              R"({"id":2,"path":"/early","recursive":false,"added_at":"2026-01-01T00:00:00.000000Z"})");
}

}  // namespace
}  // namespace zelk::db
