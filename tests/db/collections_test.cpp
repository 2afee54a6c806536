#include "db/collections.h"

#include <gtest/gtest.h>

#include "support/catalog_fixture.h"

namespace zelk::db {
namespace {

TEST(GetFontsByIds, RepeatsAcrossSlicesYieldOneRecordEach) {
    test::CatalogFixture f;
    f.add_font("a", "A");
    f.add_font("b", "B");
    std::vector<std::string> ids;
    for (int i = 0; i < 3 * static_cast<int>(MAX_IN_LIST); ++i) ids.push_back(i % 3 == 0 ? "a" : i % 3 == 1 ? "b" : "none");
    auto guard = f.db->conn();
    auto fonts = get_fonts_by_ids(*guard, ids);
    ASSERT_TRUE(fonts.ok()) << fonts.error().display();
    EXPECT_EQ(fonts->size(), 2u);
    auto none = get_fonts_by_ids(*guard, {});
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
}

TEST(CollectionFromRow, RefusesWronglyTypedOptionalColumns) {
    test::CatalogFixture f;
    f.exec("INSERT INTO collections (name, type, rule_json, parent_id, created_at) VALUES ('a', 'smart', x'00', NULL, 't')");
    f.exec("PRAGMA foreign_keys = OFF; INSERT INTO collections (name, type, rule_json, parent_id, created_at) VALUES ('b', 'static', NULL, 'x', 't'); "
           "PRAGMA foreign_keys = ON");
    auto guard = f.db->conn();
    auto roots = list_collections(*guard, std::nullopt);
    ASSERT_FALSE(roots.ok());
    EXPECT_EQ(roots.error().display().rfind("database error: ", 0), 0u);
    auto bad_parent = get_collection(*guard, 2);
    EXPECT_FALSE(bad_parent.ok());
    auto missing = get_collection(*guard, 3);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().display(), "collection not found: 3");
}

}  // namespace
}  // namespace zelk::db
