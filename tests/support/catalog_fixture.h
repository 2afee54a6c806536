#pragma once
// A real catalog in a temp folder behind the real dispatcher, with raw row writers for the
// fonts a test needs.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/command_table.h"
#include "app/headless.h"
#include "commands/command.h"
#include "db/db.h"
#include "support/temp_dir.h"

namespace zelk::test {

struct FontRow {
    std::string id;
    std::string family;
    std::string subfamily = "Regular";
    std::string category = "sans-serif";
    int weight_class = 400;
    bool is_variable = false;
    std::optional<std::string> license_type = std::nullopt;
};

class CatalogFixture {
public:
    CatalogFixture() : dispatcher_(app::build_dispatcher()) {
        auto state = app::make_headless_state(dir_.path(), nullptr);
        if (!state.ok()) ADD_FAILURE() << state.error().display();
        else state_ = std::move(state).value();
    }

    commands::Reply call(const std::string& name, const std::string& payload) {
        return dispatcher_.invoke(name, Json::parse(payload), state_);
    }
    // The reply's value; fails the test when the call was rejected.
    Json ok(const std::string& name, const std::string& payload) {
        auto r = call(name, payload);
        EXPECT_TRUE(r.ok) << name << " " << payload << ": " << r.error_text;
        return r.ok ? Json::parse(r.json) : Json();
    }

    db::Db& db() { return *state_.db; }

    void add_font(const FontRow& f) {
        auto guard = db().conn();
        add_font(*guard, f);
    }
    static void add_font(db::Connection& conn, const FontRow& f) {
        auto st = conn.prepare(
            "INSERT INTO fonts (id, path, sha256, family_name, subfamily_name, category, weight_class, "
            "is_variable, license_type, panose, script_support, indexed_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, zeroblob(10), x'', '2026-01-01T00:00:00.000000Z')");
        ASSERT_TRUE(st.ok()) << st.error().display();
        st->bind_text(1, f.id).bind_text(2, "/fonts/" + f.id + ".ttf").bind_text(3, f.id);
        st->bind_text(4, f.family).bind_text(5, f.subfamily).bind_text(6, f.category);
        st->bind_int64(7, f.weight_class).bind_int64(8, f.is_variable ? 1 : 0);
        if (f.license_type) st->bind_text(9, *f.license_type); else st->bind_null(9);
        auto done = st->exec();
        ASSERT_TRUE(done.ok()) << done.error().display();
    }

    std::int64_t count(const std::string& sql) {
        auto guard = db().conn();
        auto st = guard->prepare(sql);
        EXPECT_TRUE(st.ok()) << sql;
        if (!st.ok()) return -1;
        auto row = st->step();
        return row.ok() && row.value() ? st->column_int64(0) : -1;
    }
    void exec(const std::string& sql) {
        auto guard = db().conn();
        auto done = guard->exec(sql);
        ASSERT_TRUE(done.ok()) << done.error().display();
    }

private:
    TempDir dir_;
    commands::Dispatcher dispatcher_;
    app::AppState state_;
};

}  // namespace zelk::test
