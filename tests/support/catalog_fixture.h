#pragma once
// A real catalog file in a temp folder, written and queried directly through the db layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/font_store.h"
#include "support/sample_font.h"
#include "support/temp_dir.h"

namespace zelk::test {

inline void add_font(db::Db& db, const std::string& id, const std::string& family, const std::string& style = "Regular") {
    auto guard = db.conn();
    auto written = db::upsert_font(*guard, sample_font(id, family, style));
    ASSERT_TRUE(written.ok()) << written.error().display();
}
// All in one transaction, as a scan writes them.
inline void add_fonts(db::Db& db, const std::vector<db::FontRecord>& fonts) {
    auto guard = db.conn();
    auto tx = db::Transaction::begin(*guard);
    ASSERT_TRUE(tx.ok());
    for (const auto& f : fonts) ASSERT_TRUE(db::upsert_font(*guard, f).ok()) << f.id;
    ASSERT_TRUE(tx->commit().ok());
}
inline void exec(db::Db& db, const std::string& sql) {
    auto guard = db.conn();
    auto done = guard->exec(sql);
    ASSERT_TRUE(done.ok()) << done.error().display();
}
inline std::int64_t count(db::Db& db, const std::string& sql) {
    auto guard = db.conn();
    auto st = guard->prepare(sql);
    EXPECT_TRUE(st.ok()) << sql;
    if (!st.ok() || !st.value().step().value()) return -1;
    return st.value().column_int64(0);
}

struct CatalogFixture {
    TempDir dir;
    std::shared_ptr<db::Db> db = db::Db::open(dir / "zelk.db").value();

    void add_font(const std::string& id, const std::string& family, const std::string& style = "Regular") {
        test::add_font(*db, id, family, style);
    }
    void add_fonts(const std::vector<db::FontRecord>& fonts) { test::add_fonts(*db, fonts); }
    void exec(const std::string& sql) { test::exec(*db, sql); }
    std::int64_t count(const std::string& sql) { return test::count(*db, sql); }
};

}  // namespace zelk::test
