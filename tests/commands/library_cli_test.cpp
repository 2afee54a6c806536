// The library commands through zelk-cli on a catalog scanned from the test fonts, checked with sqlite3.
#include <gtest/gtest.h>

#include "base/json.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

namespace fs = std::filesystem;

// Real fonts: a three-face collection of "Zelk Test" (sans-serif, sans-serif, handwriting), one
// more "Zelk Test" face, and the monospace "Zelk Cubic" and sans-serif "Zelk Flex".
const char* const kFontFiles[] = {"trio.ttc", "static.ttf", "cubic.otf", "variable.ttf"};

// A scanned library that the tests change through the program and inspect with sqlite3. Each
// command is a process of its own, so a change has to be stored in the data directory for the next
// call to see it.
struct CliCatalog {
    TempDir dir;
    std::map<std::string, std::string> env{{"HOME", dir / "home"},         {"XDG_DATA_HOME", dir / "data"},
                                           {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_CACHE_HOME", dir / "cache"},
                                           {"XDG_STATE_HOME", dir / "state"},   {"XDG_RUNTIME_DIR", dir / "run"},
                                           {"APPDATA", dir / "roaming"},        {"LOCALAPPDATA", dir / "local"}};

    std::vector<Json> faces;  // as zelk-cli parse reads them, in file order

    // The fonts go into a source folder that the real scan indexes.
    CliCatalog() {
        fs::create_directories(dir / "fonts");
        // The order fixes the face numbers the tests use: 0 to 2 are trio.ttc, 3 is static.ttf, 4
        // is cubic.otf and 5 is variable.ttf.
        for (const char* name : kFontFiles) {
            fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / name, dir / "fonts" / name);
            auto parsed = run_process({ZELK_CLI_PATH, "parse", (dir / "fonts" / name).string()});
            EXPECT_EQ(parsed.exit_code, 0) << name << ": " << parsed.err;
            if (parsed.exit_code == 0) {
                for (auto& face : Json::parse(parsed.out)) faces.push_back(std::move(face));
            }
        }
        ok("add_source", Json{{"path", (dir / "fonts").string()}, {"recursive", true}}.dump());
        // Three faces from the collection and one from each of the other three files.
        EXPECT_EQ(ok("scan_library")["added"], 6);
    }
    std::string id(std::size_t face) const { return faces.at(face)["id"].get<std::string>(); }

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
    // Answers one line of six counts for a font id, in the order fonts, activation_state,
    // favorites, font_user_data, font_tags, collection_fonts. "1,0,0,0,1,0" is a font with one tag
    // and nothing else.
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
    ASSERT_EQ(c.faces.size(), 6u);
    auto unknown = c.invoke("get_font", R"({"id":"0123"})");
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_EQ(unknown.err, "font not found: 0123\n");
    auto italic = c.ok("get_font", Json{{"id", c.id(2)}}.dump());
    EXPECT_EQ(italic["id"], c.id(2));
    EXPECT_EQ(italic["subfamilyName"], c.faces[2]["subfamilyName"]);
    EXPECT_EQ(italic["path"], (c.dir / "fonts" / "trio.ttc").string());

    EXPECT_EQ(c.invoke("library_stats", "{}").out, "{\"fonts\":6,\"families\":3}\n");
    EXPECT_EQ(c.invoke("list_families", "{}").out, "[[\"Zelk Cubic\",1],[\"Zelk Flex\",1],[\"Zelk Test\",4]]\n");

    struct Case {
        std::string payload;
        std::size_t size;
    };
    // A limit below 1 acts as 1 and a negative offset as 0; offset 4 leaves 6 - 4 = 2 rows.
    // "Monospace" with a capital is no known category and filters nothing, as does an empty
    // licenseType, while "mit" matches no font. The query is trimmed and ignores case, and its
    // underscore is a plain character: as a wildcard, "ZELK_" would match all six.
    for (const Case& k : std::vector<Case>{{"{}", 6},
                                           {R"({"limit":0})", 1},
                                           {R"({"limit":-9,"offset":5})", 1},
                                           {R"({"limit":100000})", 6},
                                           {R"({"offset":-1,"limit":4})", 4},
                                           {R"({"offset":4})", 2},
                                           {R"({"category":"handwriting"})", 1},
                                           {R"({"category":"Monospace"})", 6},
                                           {R"({"family":"Zelk Test","licenseType":""})", 4},
                                           {R"({"licenseType":"ofl","query":"zelk c"})", 1},
                                           {R"({"licenseType":"mit"})", 0},
                                           {R"({"query":"ZELK_"})", 0},
                                           {R"({"query":" zelk t "})", 4}}) {
        auto fonts = c.ok("list_fonts", k.payload);
        EXPECT_EQ(fonts.size(), k.size) << k.payload;
    }
    // Families are sorted by name, so offset 1 skips "Zelk Cubic".
    auto page = c.ok("list_fonts", R"({"limit":2,"offset":1})");
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0]["familyName"], "Zelk Flex");
    EXPECT_EQ(page[1]["familyName"], "Zelk Test");
    EXPECT_EQ(c.invoke("list_fonts", R"({"limit":"all"})").err,
              "invalid args `limit` for command `list_fonts`: invalid type: string \"all\", expected i64\n");
}

TEST(LibraryCli, DeleteFontLeavesNoRowOfThatIdInAnyTable) {
    CliCatalog c;
    // Two faces of the same file, so the test can show that deleting one leaves its sibling's rows
    // alone.
    const auto a = c.id(1), b = c.id(2);
    // Gives the first face a tag, two collections and an activation row, and the second face only
    // a tag. The favorite and the sample text are added by commands afterwards.
    c.sqlite("INSERT INTO tags (id, name) VALUES (1, 't');"
             "INSERT INTO collections (id, name, created_at) VALUES (1, 'a', 'x'), (2, 'b', 'x');"
             "INSERT INTO font_tags VALUES ('" + a + "', 1), ('" + b + "', 1);"
             "INSERT INTO collection_fonts VALUES (1, '" + a + "'), (2, '" + a + "');"
             "INSERT INTO activation_state VALUES ('" + a + "', 'permanent', 'x');");
    c.ok("toggle_favorite", Json{{"fontId", a}}.dump());
    c.ok("set_sample_text", Json{{"fontId", a}, {"text", "Hamburgefonstiv"}}.dump());
    // Proves that every table names the font before the delete; without it the zeros below could
    // come from a setup that stored nothing.
    ASSERT_EQ(c.rows_naming(a), "1,1,1,1,1,2\n");

    EXPECT_EQ(c.invoke("delete_font", Json{{"id", a}}.dump()).out, "null\n");
    EXPECT_EQ(c.rows_naming(a), "0,0,0,0,0,0\n");
    EXPECT_EQ(c.rows_naming(b), "1,0,0,0,1,0\n");
    EXPECT_EQ(c.invoke("get_font", Json{{"id", a}}.dump()).err, "font not found: " + a + "\n");
    // Deleting an id that is not there answers null as well, so a repeated delete does no harm.
    EXPECT_EQ(c.invoke("delete_font", R"({"id":"unknown"})").out, "null\n");
    // Only catalog rows go; the font file stays on disk.
    EXPECT_TRUE(fs::exists(c.dir / "fonts" / "trio.ttc"));
}

TEST(LibraryCli, DeleteFontsAnswersTheRowsDeleted) {
    CliCatalog c;
    EXPECT_EQ(c.invoke("delete_fonts", R"({"ids":[]})").out, "0\n");
    // Creates a font_user_data row, which the count at the end expects to be gone with its font.
    c.ok("mark_font_viewed", Json{{"fontId", c.id(3)}}.dump());
    // Four ids are sent, but the repeated one counts once and the unknown one not at all, which
    // leaves 2.
    EXPECT_EQ(c.invoke("delete_fonts", Json{{"ids", {c.id(3), c.id(3), "unknown", c.id(0)}}}.dump()).out, "2\n");
    EXPECT_EQ(c.invoke("delete_fonts", Json{{"ids", {c.id(3)}}}.dump()).out, "0\n");
    EXPECT_EQ(c.sqlite("SELECT COUNT(*) FROM fonts; SELECT COUNT(*) FROM font_user_data;"), "4\n0\n");
    for (const char* name : kFontFiles) EXPECT_TRUE(fs::exists(c.dir / "fonts" / name)) << name;
}

TEST(LibraryCli, ARescanBringsDeletedAndClearedFontsBackWithTheirUserData) {
    CliCatalog c;
    c.ok("toggle_favorite", Json{{"fontId", c.id(4)}}.dump());
    c.ok("set_sample_text", Json{{"fontId", c.id(5)}, {"text", "Flex"}}.dump());
    c.ok("mark_font_viewed", Json{{"fontId", c.id(5)}}.dump());

    c.ok("clear_library");
    EXPECT_EQ(c.ok("list_fonts"), Json::array());
    // The list is empty although the view itself is kept: it shows again after the rescan.
    EXPECT_EQ(c.ok("list_recently_viewed"), Json::array());
    // Faces get the same ids on a new scan, which is how the user data kept from before the clear
    // finds its font again.
    EXPECT_EQ(c.ok("scan_library")["added"], 6);
    EXPECT_EQ(c.ok("list_favorites"), Json::array({c.id(4)}));
    EXPECT_EQ(c.ok("list_recently_viewed"), Json::array({c.id(5)}));
    EXPECT_EQ(c.ok("get_sample_text", Json{{"fontId", c.id(5)}}.dump()), "Flex");

    // Unlike clear_library, deleting by id takes the user data along. The rescan brings the
    // library back to six fonts, but the sample text of face 5 is now null.
    EXPECT_EQ(c.ok("delete_fonts", Json{{"ids", {c.id(4), c.id(5)}}}.dump()), 2);
    EXPECT_EQ(c.ok("list_favorites"), Json::array());
    EXPECT_EQ(c.ok("library_stats")["fonts"], 4);
    c.ok("scan_library");
    EXPECT_EQ(c.ok("library_stats")["fonts"], 6);
    EXPECT_EQ(c.ok("get_sample_text", Json{{"fontId", c.id(5)}}.dump()), Json());
}

}  // namespace
}  // namespace zelk::test
