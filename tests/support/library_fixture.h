#pragma once
// A catalog in a temp folder driven through the real dispatcher, as the front end would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/headless.h"
#include "app/json.h"
#include "db/db.h"
#include "db/font_store.h"
#include "support/sample_font.h"
#include "support/temp_dir.h"

namespace zelk::test {

struct LibraryFixture {
    TempDir dir;
    app::AppState state = app::make_headless_state(dir.path(), nullptr).value();
    commands::Dispatcher dispatcher = app::build_dispatcher();

    commands::Reply call(const std::string& name, const std::string& payload) {
        return dispatcher.invoke(name, Json::parse(payload), state);
    }
    Json ok(const std::string& name, const std::string& payload = "{}") {
        auto r = call(name, payload);
        EXPECT_TRUE(r.ok) << name << " " << payload << ": " << r.error_text;
        return r.ok ? Json::parse(r.json) : Json();
    }
    std::string fails(const std::string& name, const std::string& payload) {
        auto r = call(name, payload);
        EXPECT_FALSE(r.ok) << name << " " << payload << " answered " << r.json;
        return r.error_text;
    }

    void add_font(const std::string& id, const std::string& family, const std::string& style = "Regular") {
        auto guard = state.db->conn();
        auto written = db::upsert_font(*guard, sample_font(id, family, style));
        ASSERT_TRUE(written.ok()) << written.error().display();
    }
    // All in one transaction, as a scan writes them.
    void add_fonts(const std::vector<db::FontRecord>& fonts) {
        auto guard = state.db->conn();
        auto tx = db::Transaction::begin(*guard);
        ASSERT_TRUE(tx.ok());
        for (const auto& f : fonts) ASSERT_TRUE(db::upsert_font(*guard, f).ok()) << f.id;
        ASSERT_TRUE(tx->commit().ok());
    }
    void exec(const std::string& sql) {
        auto guard = state.db->conn();
        auto done = guard->exec(sql);
        ASSERT_TRUE(done.ok()) << done.error().display();
    }
    std::int64_t count(const std::string& sql) {
        auto guard = state.db->conn();
        auto st = guard->prepare(sql);
        EXPECT_TRUE(st.ok()) << sql;
        if (!st.ok() || !st.value().step().value()) return -1;
        return st.value().column_int64(0);
    }
};

}  // namespace zelk::test
