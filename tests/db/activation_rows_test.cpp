#include "db/activation_rows.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zelk::db {
namespace {

TEST(ActivationRows, RecordReplaceLoadDelete) {
    test::TempDir dir;
    auto db = Db::open(dir / "zelk.db");
    ASSERT_TRUE(db.ok());
    auto conn = db.value()->conn();
    EXPECT_TRUE(load_activation_rows(*conn)->empty());
    ASSERT_TRUE(record_activation(*conn, "a", "temporary").ok());
    ASSERT_TRUE(record_activation(*conn, "b", "permanent").ok());
    ASSERT_TRUE(record_activation(*conn, "a", "permanent").ok());
    auto rows = load_activation_rows(*conn);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 2u);
    for (const auto& row : *rows) {
        EXPECT_EQ(row.scope, "permanent");
        EXPECT_EQ(row.activated_at[10], 'T') << row.activated_at;
        EXPECT_TRUE(row.activated_at.ends_with("+00:00")) << row.activated_at;
    }
    ASSERT_TRUE(delete_activation(*conn, "a").ok());
    ASSERT_TRUE(delete_activation(*conn, "a").ok());
    ASSERT_EQ(load_activation_rows(*conn)->size(), 1u);
    // Rows written by earlier versions end in Z; they still load as they are.
    ASSERT_TRUE(conn->exec("INSERT INTO activation_state VALUES ('z', 'temporary', '2026-01-02T03:04:05.123456Z')").ok());
    rows = load_activation_rows(*conn);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->back().activated_at, "2026-01-02T03:04:05.123456Z");
    ASSERT_TRUE(delete_activation(*conn, "z").ok());

    ASSERT_TRUE(conn->exec("INSERT INTO activation_state VALUES ('c', 'temporary', X'35')").ok());
    EXPECT_FALSE(load_activation_rows(*conn).ok());
}

}  // namespace
}  // namespace zelk::db
