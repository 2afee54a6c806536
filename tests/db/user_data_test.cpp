/*
 * Checks collect_text_pairs, which runs a prepared two-column query and gathers its rows in order.
 * A row whose columns aren't readable text is skipped, and a failing step ends the list without an
 * error.
 */
#include "db/user_data.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zelk::db {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(UserData, CollectTextPairsKeepsRowOrderAndSkipsUnreadableRows) {
    test::TempDir dir;
    auto db = Db::open(dir / "zelk.db").value();
    auto conn = db->conn();
    ASSERT_TRUE(toggle_favorite(*conn, "first").value());
    ASSERT_TRUE(toggle_favorite(*conn, "second").value());
    // One id is a blob, the other is text that isn't UTF-8. Their dates 'z' and 'y' sort above any
    // digit, so in descending order both come first and the collector has to get past them.
    ASSERT_TRUE(conn->exec("INSERT INTO favorites VALUES (x'00ff', 'z'), (CAST(x'ffff' AS TEXT), 'y')").ok());
    ASSERT_TRUE(set_sample_text(*conn, "a", "Quick").ok());
    // Adds a row without a sample text, which the second query must leave out.
    ASSERT_TRUE(mark_font_viewed(*conn, "b").ok());

    auto favourites = conn->prepare("SELECT font_id, added_at FROM favorites ORDER BY added_at DESC").value();
    auto pairs = collect_text_pairs(favourites);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, "second");
    EXPECT_EQ(pairs[1].first, "first");
    EXPECT_LT(pairs[1].second, pairs[0].second);

    auto samples = conn->prepare("SELECT font_id, sample_text FROM font_user_data WHERE sample_text != ''").value();
    EXPECT_EQ(collect_text_pairs(samples), (Pairs{{"a", "Quick"}}));
}

TEST(UserData, AFailingStepEndsTheList) {
    test::TempDir dir;
    auto db = Db::open(dir / "zelk.db").value();
    auto conn = db->conn();
    // abs() of the smallest integer overflows when the second row is stepped.
    auto rows = conn->prepare("SELECT 'a', 'b' UNION ALL SELECT 'c', abs(-9223372036854775807 - 1)").value();
    // The pair read before the failure is kept.
    EXPECT_EQ(collect_text_pairs(rows), (Pairs{{"a", "b"}}));
}

}  // namespace
}  // namespace zelk::db
