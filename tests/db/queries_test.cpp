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

    void add(const std::string& id, const std::string& family, const std::string& style,
             FontCategory category = FontCategory::SansSerif, const std::string& license_type = "") {
        FontRecord f = test::sample_font(id, family, style);
        f.category = category;
        f.license_type = license_type;
        auto conn = db_->conn();
        ASSERT_TRUE(upsert_font(*conn, f).ok());
    }

    Ids ids(const Result<std::vector<FontRecord>>& fonts) {
        EXPECT_TRUE(fonts.ok()) << (fonts.ok() ? "" : fonts.error().display());
        Ids out;
        if (fonts.ok())
            for (const auto& f : *fonts) out.push_back(f.id);
        return out;
    }

    Ids ids(const Result<std::string>& json) {
        EXPECT_TRUE(json.ok()) << (json.ok() ? "" : json.error().display());
        Ids out;
        if (json.ok())
            for (const auto& f : Json::parse(*json)) out.push_back(f["id"]);
        return out;
    }

    Ids list(std::optional<std::string> query = {}, std::optional<std::string> category = {},
             std::optional<std::string> family = {}, std::optional<std::string> license_type = {},
             std::optional<std::int64_t> limit = {}, std::optional<std::int64_t> offset = {}) {
        return ids(list_fonts_json(*db_, query, category, family, license_type, limit, offset));
    }

    test::TempDir dir_;
    std::shared_ptr<Db> db_;
};

TEST_F(Queries, FiltersOrderAndClamps) {
    add("1", "beta", "Bold", FontCategory::Serif, "ofl");
    add("2", "Alpha", "regular", FontCategory::Serif);
    add("3", "alpha", "Bold", FontCategory::Monospace, "mit");
    add("4", "abc", "Regular", FontCategory::Display);
    add("5", "ABC", "Italic", FontCategory::Display);
    add("6", "Zeta 100%", "Regular");
    add("7", "\xC3\x89" "clair", "Regular");

    const Ids all = {"5", "4", "3", "2", "1", "6", "7"};
    struct Case {
        const char* name;
        Ids got;
        Ids want;
    };
    const Case cases[] = {
        {"all, nocase order", list(), all},
        {"limit 0 gives one", list({}, {}, {}, {}, 0), {"5"}},
        {"negative limit gives one", list({}, {}, {}, {}, -3), {"5"}},
        {"offset -5 is 0", list({}, {}, {}, {}, 2, -5), {"5", "4"}},
        {"offset", list({}, {}, {}, {}, 2, 5), {"6", "7"}},
        {"offset past end", list({}, {}, {}, {}, {}, 50), {}},
        {"serif", list({}, "serif"), {"2", "1"}},
        {"Serif is no condition", list({}, "Serif"), all},
        {"script is no condition", list({}, "script"), all},
        {"sans-serif", list({}, "sans-serif"), {"6", "7"}},
        {"exact family", list({}, {}, "alpha"), {"3"}},
        {"empty family", list({}, {}, ""), {}},
        {"licence", list({}, {}, {}, "ofl"), {"1"}},
        {"empty licence is no condition", list({}, {}, {}, ""), all},
        {"query ascii nocase", list("ABC"), {"5", "4"}},
        {"query underscore wildcard", list("a_c"), {"5", "4"}},
        {"query percent wildcard", list("a%c"), {"5", "4"}},
        {"query matches full name", list("Alpha Bold"), {"3"}},
        {"query matches postscript name", list("beta-Bold"), {"1"}},
        {"query non-ascii is exact", list("\xC3\xA9"), {}},
        {"empty query matches all", list(""), all},
        {"combined", list("a", "serif", {}, {}, 10), {"2", "1"}},
        {"injection is only text", list("' OR 1=1 --"), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST_F(Queries, ListDefaultsToFiveHundredAndCapsAtFiftyThousand) {
    {
        auto conn = db_->conn();
        auto tx = Transaction::begin(*conn).value();
        for (int i = 0; i < 600; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "f%04d", i);
            ASSERT_TRUE(upsert_font(*conn, test::sample_font(id, id, "Regular")).ok());
        }
        ASSERT_TRUE(tx.commit().ok());
    }
    EXPECT_EQ(list().size(), 500u);
    EXPECT_EQ(list().front(), "f0000");
    EXPECT_EQ(list({}, {}, {}, {}, 100000).size(), 600u);

    auto filter = list_fonts_filter({}, {}, {}, {}, 100000, {});
    EXPECT_EQ(filter.limit, 50000);
    EXPECT_EQ(list_fonts_filter({}, {}, {}, {}, {}, {}).limit, 500);
    EXPECT_EQ(list_fonts_filter({}, {}, {}, {}, 0, 0).limit, 1);
    EXPECT_EQ(list_fonts_filter({}, {}, {}, {}, {}, 7).offset, 7);
    EXPECT_EQ(list_fonts_filter({}, "display", {}, "", {}, {}).category, FontCategory::Display);
    EXPECT_FALSE(list_fonts_filter({}, "Display", {}, "", {}, {}).category.has_value());
    EXPECT_FALSE(list_fonts_filter({}, {}, {}, "", {}, {}).license_type.has_value());
}

TEST_F(Queries, QueryFontsUsesLimitAsGiven) {
    add("1", "A", "Regular");
    add("2", "B", "Regular");
    auto conn = db_->conn();
    FontFilter all;
    all.limit = -1;  // SQLite: no limit
    EXPECT_EQ(ids(query_fonts(*conn, all)), (Ids{"1", "2"}));
    FontFilter none;
    none.limit = 0;
    EXPECT_EQ(ids(query_fonts(*conn, none)), Ids{});
}

TEST_F(Queries, OneUnreadableRowFailsTheList) {
    add("1", "A", "Regular");
    add("2", "B", "Regular");
    ASSERT_TRUE(db_->conn()->exec("UPDATE fonts SET units_per_em = 70000 WHERE id = '2'").ok());
    auto fonts = list_fonts_json(*db_, {}, {}, {}, {}, {}, {});
    ASSERT_FALSE(fonts.ok());
    EXPECT_EQ(fonts.error().display().rfind("database error: ", 0), 0u);
    EXPECT_EQ(list({}, {}, "A"), Ids{"1"});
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
    for (std::int64_t limit : {1, 2, 50000}) {
        FontFilter filter;
        filter.limit = limit;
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
    EXPECT_EQ(counts[2], (std::pair<std::string, std::int64_t>{"beta", 1}));
    // Case-variants group apart but sort together.
    std::set<std::pair<std::string, std::int64_t>> alphas(counts.begin(), counts.begin() + 2);
    EXPECT_EQ(alphas, (std::set<std::pair<std::string, std::int64_t>>{{"Alpha", 2}, {"alpha", 1}}));
}

TEST_F(Queries, Sources) {
    auto conn = db_->conn();
    EXPECT_TRUE(list_sources(*conn).value().empty());
    ASSERT_TRUE(conn->exec("INSERT INTO sources (path, recursive, added_at) VALUES"
                           " ('/late', 1, '2026-01-02T00:00:00.000000Z'),"
                           " ('/early', 0, '2026-01-01T00:00:00.000000Z')")
                    .ok());
    auto sources = list_sources(*conn).value();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0], (Source{2, "/early", false, "2026-01-01T00:00:00.000000Z"}));
    EXPECT_EQ(sources[1].path, "/late");
    EXPECT_TRUE(sources[1].recursive);
    EXPECT_EQ(to_json(sources[0]).dump(),
              R"({"id":2,"path":"/early","recursive":false,"added_at":"2026-01-01T00:00:00.000000Z"})");
}

}  // namespace
}  // namespace zelk::db
