// The library commands through zelk-cli on a catalog file, checked afterwards with sqlite3.
#include <gtest/gtest.h>

#include "app/json.h"
#include "db/db.h"
#include "db/font_store.h"
#include "support/process.h"
#include "support/sample_font.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

const std::string kA = std::string(64, 'a');
const std::string kB = std::string(64, 'b');
const std::string kC = std::string(64, 'c') + "#1";

struct CliCatalog {
    TempDir dir;
    std::map<std::string, std::string> env{{"HOME", dir / "home"},         {"XDG_DATA_HOME", dir / "data"},
                                           {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_CACHE_HOME", dir / "cache"},
                                           {"XDG_STATE_HOME", dir / "state"},   {"XDG_RUNTIME_DIR", dir / "run"},
                                           {"APPDATA", dir / "roaming"},        {"LOCALAPPDATA", dir / "local"}};

    CliCatalog() {
        auto db = db::Db::open(dir / "zelk.db").value();
        auto conn = db->conn();
        for (const auto& [id, family, style] : {std::tuple{kA, "Alpha", "Regular"}, std::tuple{kB, "Alpha", "Bold"},
                                                std::tuple{kC, "beta", "Regular"}}) {
            EXPECT_TRUE(db::upsert_font(*conn, sample_font(id, family, style)).ok());
        }
    }

    ProcessResult invoke(const std::string& name, const std::string& payload) {
        return run_cli_invoke(dir.path(), name, payload, env);
    }
    Json ok(const std::string& name, const std::string& payload = "{}") {
        auto r = invoke(name, payload);
        EXPECT_EQ(r.exit_code, 0) << name << " " << payload << ": " << r.err;
        return r.exit_code == 0 ? Json::parse(r.out) : Json();
    }
    std::string sqlite(const std::string& sql) {
        auto r = run_process({"/usr/bin/sqlite3", (dir / "zelk.db").string(), sql});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    std::string rows_naming(const std::string& id) {
        std::string sql = "SELECT (SELECT COUNT(*) FROM fonts WHERE id = '" + id + "')";
        for (const char* table : {"activation_state", "favorites", "font_user_data", "font_tags", "collection_fonts"}) {
            sql += std::string(" || ',' || (SELECT COUNT(*) FROM ") + table + " WHERE font_id = '" + id + "')";
        }
        return sqlite(sql + ";");
    }
};

TEST(LibraryCli, GetFontStatsAndLists) {
    CliCatalog c;
    auto unknown = c.invoke("get_font", R"({"id":"0123"})");
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_EQ(unknown.err, "font not found: 0123\n");
    EXPECT_EQ(c.ok("get_font", Json{{"id", kC}}.dump())["familyName"], "beta");

    EXPECT_EQ(c.invoke("library_stats", "{}").out, "{\"fonts\":3,\"families\":2}\n");
    EXPECT_EQ(c.invoke("list_families", "{}").out, "[[\"Alpha\",2],[\"beta\",1]]\n");

    EXPECT_EQ(c.ok("list_fonts").size(), 3u);
    EXPECT_EQ(c.ok("list_fonts", R"({"limit":0})").size(), 1u);
    EXPECT_EQ(c.ok("list_fonts", R"({"limit":1,"offset":1})")[0]["subfamilyName"], "Regular");
    EXPECT_EQ(c.ok("list_fonts", R"({"family":"beta","category":"nonsense","licenseType":""})").size(), 1u);
    EXPECT_EQ(c.ok("list_fonts", R"({"query":"ALP","offset":-1})").size(), 2u);
    EXPECT_EQ(c.ok("list_fonts", R"({"licenseType":"mit"})"), Json::array());
}

TEST(LibraryCli, DeleteFontLeavesNoRowOfThatIdInAnyTable) {
    CliCatalog c;
    c.sqlite("INSERT INTO tags (id, name) VALUES (1, 't');"
             "INSERT INTO collections (id, name, created_at) VALUES (1, 'a', 'x'), (2, 'b', 'x');"
             "INSERT INTO font_tags VALUES ('" + kA + "', 1), ('" + kB + "', 1);"
             "INSERT INTO collection_fonts VALUES (1, '" + kA + "'), (2, '" + kA + "');"
             "INSERT INTO activation_state VALUES ('" + kA + "', 'permanent', 'x');");
    c.ok("toggle_favorite", Json{{"fontId", kA}}.dump());
    c.ok("set_sample_text", Json{{"fontId", kA}, {"text", "Hamburgefonstiv"}}.dump());
    ASSERT_EQ(c.rows_naming(kA), "1,1,1,1,1,2\n");

    EXPECT_EQ(c.invoke("delete_font", Json{{"id", kA}}.dump()).out, "null\n");
    EXPECT_EQ(c.rows_naming(kA), "0,0,0,0,0,0\n");
    EXPECT_EQ(c.rows_naming(kB), "1,0,0,0,1,0\n");
    EXPECT_EQ(c.invoke("get_font", Json{{"id", kA}}.dump()).err, "font not found: " + kA + "\n");
}

TEST(LibraryCli, DeleteFontsAnswersTheRowsDeleted) {
    CliCatalog c;
    EXPECT_EQ(c.invoke("delete_fonts", R"({"ids":[]})").out, "0\n");
    c.ok("mark_font_viewed", Json{{"fontId", kC}}.dump());
    EXPECT_EQ(c.invoke("delete_fonts", Json{{"ids", {kC, kC, "unknown", kB}}}.dump()).out, "2\n");
    EXPECT_EQ(c.invoke("delete_fonts", Json{{"ids", {kC}}}.dump()).out, "0\n");
    EXPECT_EQ(c.sqlite("SELECT id FROM fonts; SELECT COUNT(*) FROM font_user_data;"), kA + "\n0\n");
}

}  // namespace
}  // namespace zelk::test
