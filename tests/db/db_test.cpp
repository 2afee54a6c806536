#include "db/db.h"

#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sqlite3.h>

#include "base/logging.h"
#include "base/panic.h"
#include "db/font_store.h"
#include "support/sample_font.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::db {
namespace {

using test::TempDir;

std::shared_ptr<Db> open_ok(const std::filesystem::path& path) {
    auto db = Db::open(path);
    EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().display());
    return db.ok() ? *db : nullptr;
}

std::vector<std::string> texts(Connection& conn, const std::string& sql) {
    auto st = conn.prepare(sql);
    EXPECT_TRUE(st.ok()) << sql;
    std::vector<std::string> out;
    while (st.ok() && st->step().value()) out.push_back(st->column_text(0));
    return out;
}

std::int64_t integer(Connection& conn, const std::string& sql) {
    auto st = conn.prepare(sql).value();
    EXPECT_TRUE(st.step().value()) << sql;
    return st.column_int64(0);
}

const std::vector<std::string> kTables = {"activation_state", "collection_fonts", "collections", "favorites",
                                          "font_embeddings",  "font_tags",        "font_user_data", "fonts",
                                          "pairs",            "settings",         "sources",        "tags"};
const std::vector<std::string> kIndexes = {
    "idx_collection_fonts_font", "idx_collections_parent", "idx_font_embeddings_model", "idx_font_tags_tag",
    "idx_fonts_category",        "idx_fonts_dupsig",       "idx_fonts_family",          "idx_fonts_license_type",
    "idx_fonts_list_order",      "idx_fonts_path",         "idx_fonts_sha",             "idx_fonts_weight"};

const char* kUserTables =
    "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name";
const char* kUserIndexes =
    "SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%' ORDER BY name";

TEST(Db, NewCatalogHasTheWholeSchema) {
    TempDir dir;
    auto db = open_ok(dir / "zelk.db");
    auto conn = db->conn();
    EXPECT_EQ(texts(*conn, kUserTables), kTables);
    EXPECT_EQ(texts(*conn, kUserIndexes), kIndexes);
    EXPECT_EQ(integer(*conn, "PRAGMA user_version"), SCHEMA_VERSION);
    EXPECT_EQ(texts(*conn, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    EXPECT_EQ(integer(*conn, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(integer(*conn, "SELECT count(*) FROM pragma_table_info('fonts')"), 38);
    EXPECT_TRUE(std::filesystem::exists(dir / "zelk.db"));
}

std::string read_log(const TempDir& dir) {
    base::flush_logs();
    std::ifstream in(dir / std::string(base::kLogFileName));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::size_t count_of(const std::string& hay, const std::string& needle) {
    std::size_t n = 0;
    for (auto pos = hay.find(needle); pos != std::string::npos; pos = hay.find(needle, pos + 1)) ++n;
    return n;
}

TEST(Db, MigrationLineOnlyOnFirstOpen) {
    TempDir dir;
    base::init_logging({.log_dir = dir.path(), .to_stdout = false});
    open_ok(dir / "zelk.db");
    EXPECT_EQ(count_of(read_log(dir), "migrated catalog schema to version 5"), 1u);
    open_ok(dir / "zelk.db");
    EXPECT_EQ(count_of(read_log(dir), "migrated catalog schema to version 5"), 1u);
    base::init_logging({.log_dir = {}, .to_stdout = false});
}

// The fonts table of the current schema without the columns a catalog of `version` lacks.
std::string old_fonts_table(int version) {
    std::string columns = R"(
        id TEXT PRIMARY KEY, path TEXT NOT NULL, sha256 TEXT NOT NULL, family_name TEXT NOT NULL,
        subfamily_name TEXT NOT NULL DEFAULT '', full_name TEXT NOT NULL DEFAULT '',
        postscript_name TEXT NOT NULL DEFAULT '', vendor_id TEXT NOT NULL DEFAULT '',
        manufacturer TEXT NOT NULL DEFAULT '', designer TEXT NOT NULL DEFAULT '',
        license TEXT NOT NULL DEFAULT '', version TEXT NOT NULL DEFAULT '',
        category TEXT NOT NULL DEFAULT 'sans-serif', is_serif INTEGER NOT NULL DEFAULT 0,
        is_mono INTEGER NOT NULL DEFAULT 0, is_italic INTEGER NOT NULL DEFAULT 0,
        is_variable INTEGER NOT NULL DEFAULT 0, panose BLOB NOT NULL,
        units_per_em INTEGER NOT NULL DEFAULT 1000, weight_class INTEGER NOT NULL DEFAULT 400,
        width_class INTEGER NOT NULL DEFAULT 5, x_height_em REAL NOT NULL DEFAULT 0,
        cap_height_em REAL NOT NULL DEFAULT 0, ascender_em REAL NOT NULL DEFAULT 0,
        descender_em REAL NOT NULL DEFAULT 0, format TEXT NOT NULL DEFAULT 'ttf',
        script_support BLOB NOT NULL,)";
    if (version >= 1) columns += " unicode_blocks BLOB NOT NULL DEFAULT x'',";
    columns += R"( num_glyphs INTEGER NOT NULL DEFAULT 0, file_size INTEGER NOT NULL DEFAULT 0,
        axes_json TEXT NOT NULL DEFAULT '[]', instances_json TEXT NOT NULL DEFAULT '[]',
        features_json TEXT NOT NULL DEFAULT '{}',)";
    if (version >= 2) columns += " outline_metrics_json TEXT,";
    if (version >= 4) columns += " license_url TEXT, license_type TEXT, origin TEXT,";
    columns += " indexed_at TEXT NOT NULL";
    return "CREATE TABLE fonts (" + columns + ");";
}

void build_old_catalog(const std::filesystem::path& path, int table_version, int user_version) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &raw), SQLITE_OK);
    std::string sql = old_fonts_table(table_version) +
                      "CREATE TABLE tags (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE,"
                      " color TEXT NOT NULL DEFAULT '');"
                      "INSERT INTO fonts (id, path, sha256, family_name, panose, script_support, indexed_at)"
                      " VALUES ('a', '/f/a.ttf', 'a', 'Alpha', x'00', x'', '2024-01-01T00:00:00Z'),"
                      "        ('b', '/f/b.ttf', 'b', 'Beta', x'00', x'', '2024-01-01T00:00:00Z');"
                      "INSERT INTO tags (name) VALUES ('keep');"
                      "PRAGMA user_version = " + std::to_string(user_version) + ";";
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(raw);
}

struct MigrationCase {
    int table_version;
    int user_version;
};

class Migration : public ::testing::TestWithParam<MigrationCase> {};

TEST_P(Migration, OlderCatalogReachesTheCurrentVersionWithRowsKept) {
    TempDir dir;
    build_old_catalog(dir / "zelk.db", GetParam().table_version, GetParam().user_version);
    auto db = open_ok(dir / "zelk.db");
    ASSERT_TRUE(db);
    auto conn = db->conn();
    EXPECT_EQ(integer(*conn, "PRAGMA user_version"), SCHEMA_VERSION);
    EXPECT_EQ(texts(*conn, kUserTables), kTables);
    EXPECT_EQ(texts(*conn, kUserIndexes), kIndexes);
    EXPECT_EQ(texts(*conn, "SELECT id FROM fonts ORDER BY id"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(texts(*conn, "SELECT name FROM tags"), std::vector<std::string>{"keep"});
    for (auto column : {"unicode_blocks", "outline_metrics_json", "license_url", "license_type", "origin"})
        EXPECT_TRUE(column_exists(*conn, column).value()) << column;
    EXPECT_EQ(integer(*conn, "SELECT count(*) FROM fonts WHERE unicode_blocks = x'' AND license_url IS NULL"
                             " AND license_type IS NULL AND origin IS NULL"),
              2);
}

INSTANTIATE_TEST_SUITE_P(Versions, Migration,
                         ::testing::Values(MigrationCase{0, 0}, MigrationCase{1, 1}, MigrationCase{2, 2},
                                           MigrationCase{2, 3}, MigrationCase{4, 4},
                                           // all columns present, version never written
                                           MigrationCase{4, 0}),
                         [](const auto& info) {
                             return "table" + std::to_string(info.param.table_version) + "_user" +
                                    std::to_string(info.param.user_version);
                         });

// Every row of `table` with its rowid, each value with its storage class and bytes.
std::vector<std::string> dump_rows(Connection& conn, const std::string& table) {
    auto st = conn.prepare("SELECT rowid, * FROM " + table + " ORDER BY rowid").value();
    std::vector<std::string> rows;
    while (st.step().value()) {
        std::string row;
        for (int col = 0; col < st.column_count(); ++col) {
            row += std::to_string(st.column_type(col)) + ":";
            if (st.column_type(col) == SQLITE_BLOB) {
                auto blob = st.column_blob(col);
                row.append(blob.begin(), blob.end());
            } else {
                row += st.column_text(col);
            }
            row += '|';
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TEST(Db, VersionFourCatalogGainsTheListOrderIndexWithEveryRowKept) {
    TempDir dir;
    std::vector<std::string> before;
    {
        auto db = open_ok(dir / "zelk.db");
        auto conn = db->conn();
        for (int i = 0; i < 300; ++i) {
            auto font = test::sample_font(std::to_string(i), i % 2 ? "Beta" : "alpha", "Style " + std::to_string(i));
            font.license_url = i % 3 ? font.license_url : "";
            ASSERT_TRUE(upsert_font(*conn, font).ok());
        }
        ASSERT_TRUE(conn->exec("DELETE FROM fonts WHERE id IN ('7', '8'); INSERT INTO tags (name) VALUES ('t');"
                               "DROP INDEX idx_fonts_list_order; PRAGMA user_version = 4;")
                        .ok());
        before = dump_rows(*conn, "fonts");
    }
    ASSERT_EQ(before.size(), 298u);
    auto db = open_ok(dir / "zelk.db");
    auto conn = db->conn();
    EXPECT_EQ(integer(*conn, "PRAGMA user_version"), SCHEMA_VERSION);
    EXPECT_EQ(texts(*conn, kUserIndexes), kIndexes);
    EXPECT_EQ(dump_rows(*conn, "fonts"), before);
    EXPECT_EQ(texts(*conn, "SELECT name FROM tags"), std::vector<std::string>{"t"});
    EXPECT_EQ(texts(*conn, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST(Db, NewerVersionIsLeftAlone) {
    TempDir dir;
    build_old_catalog(dir / "zelk.db", 4, 7);
    auto db = open_ok(dir / "zelk.db");
    EXPECT_EQ(integer(*db->conn(), "PRAGMA user_version"), 7);
}

// Another program in the middle of a write to a catalog not yet in WAL (a first start beside
// ours): turning it to WAL waits for that write instead of failing with "database is locked".
TEST(Db, OpenWaitsForAWriteOfAnotherProgramBeforeTurningToWal) {
    TempDir dir;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "zelk.db").c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 5000);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; CREATE TABLE kept (x);", nullptr, nullptr, nullptr), SQLITE_OK);

    Result<std::shared_ptr<Db>> opened = AppError::message("not opened");
    std::thread opener([&] { opened = Db::open(dir / "zelk.db"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    opener.join();
    sqlite3_close(other);

    ASSERT_TRUE(opened.ok()) << opened.error().display();
    auto conn = (*opened)->conn();
    EXPECT_EQ(texts(*conn, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    EXPECT_EQ(integer(*conn, "SELECT count(*) FROM sqlite_master WHERE name IN ('kept', 'fonts')"), 2);
}

TEST(Db, UnopenableFileIsADatabaseError) {
    TempDir dir;
    std::ofstream(dir / "junk.db") << "this is not a database file, just some text that is long enough";
    // A pipe is never opened for reading in a way that waits for a writer.
    ASSERT_EQ(::mkfifo((dir / "pipe.db").c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        const char* display;
    };
    const Case cases[] = {
        {dir / "junk.db", "database error: file is not a database"},
        {dir / "pipe.db", "database error: file is not a database"},
        {dir / "missing" / "zelk.db", "database error: unable to open database file (No such file or directory)"},
    };
    for (const auto& c : cases) {
        auto db = Db::open(c.path);
        ASSERT_FALSE(db.ok()) << c.path;
        EXPECT_EQ(db.error().display(), c.display);
    }
}

TEST(Db, ForeignKeysCascadeAndUniqueHolds) {
    TempDir dir;
    auto db = open_ok(dir / "zelk.db");
    auto conn = db->conn();
    ASSERT_TRUE(conn->exec("INSERT INTO collections (id, name, created_at) VALUES (1, 'root', 't');"
                           "INSERT INTO collections (id, name, parent_id, created_at) VALUES (2, 'kid', 1, 't');"
                           "INSERT INTO collection_fonts VALUES (2, 'f');"
                           "INSERT INTO tags (name) VALUES ('x');")
                    .ok());
    ASSERT_TRUE(conn->exec("DELETE FROM collections WHERE id = 1").ok());
    EXPECT_EQ(integer(*conn, "SELECT count(*) FROM collections"), 0);
    EXPECT_EQ(integer(*conn, "SELECT count(*) FROM collection_fonts"), 0);
    auto dup = conn->exec("INSERT INTO tags (name) VALUES ('x')");
    ASSERT_FALSE(dup.ok());
    EXPECT_NE(dup.error().detail.find("UNIQUE"), std::string::npos) << dup.error().detail;
}

TEST(Db, TextKeepsEmbeddedNulAndBlobsStayBlobs) {
    TempDir dir;
    auto db = open_ok(dir / "zelk.db");
    auto conn = db->conn();
    auto ins = conn->prepare("INSERT INTO settings (key, value) VALUES (?, ?)").value();
    std::string value("a\0b", 3);
    ins.bind_text(1, "k").bind_text(2, value);
    ASSERT_TRUE(ins.exec().ok());
    auto sel = conn->prepare("SELECT value, length(CAST(value AS BLOB)), typeof(?), typeof(?) FROM settings").value();
    sel.bind_blob(1, {}).bind_null(2);
    ASSERT_TRUE(sel.step().value());
    EXPECT_EQ(sel.column_text(0), value);
    EXPECT_EQ(sel.column_int64(1), 3);
    EXPECT_EQ(sel.column_text(2), "blob");
    EXPECT_EQ(sel.column_text(3), "null");
}

TEST(Db, BindErrorIsReportedByStep) {
    TempDir dir;
    auto db = open_ok(dir / "zelk.db");
    auto conn = db->conn();
    auto st = conn->prepare("SELECT ?").value();
    st.bind_int64(5, 1);
    auto row = st.step();
    ASSERT_FALSE(row.ok());
    EXPECT_EQ(row.error().kind, base::ErrorKind::Database);
}

TEST(Db, PrepareFailureCarriesSqliteMessage) {
    TempDir dir;
    auto db = open_ok(dir / "zelk.db");
    auto st = db->conn()->prepare("SELECT * FROM no_such_table");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().display(), "database error: no such table: no_such_table");
}

TEST(Transaction, RollsBackWhenNotCommitted) {
    TempDir dir;
    auto db = open_ok(dir / "zelk.db");
    auto conn = db->conn();
    {
        auto tx = Transaction::begin(*conn).value();
        ASSERT_TRUE(conn->exec("INSERT INTO settings VALUES ('a', '1')").ok());
        EXPECT_FALSE(conn->autocommit());
    }
    EXPECT_TRUE(conn->autocommit());
    EXPECT_EQ(integer(*conn, "SELECT count(*) FROM settings"), 0);
    {
        auto tx = Transaction::begin(*conn).value();
        ASSERT_TRUE(conn->exec("INSERT INTO settings VALUES ('b', '2')").ok());
        ASSERT_TRUE(tx.commit().ok());
    }
    EXPECT_EQ(integer(*conn, "SELECT count(*) FROM settings"), 1);
}

TEST(Transaction, FailedCommitLeavesNoOpenTransaction) {
    TempDir dir;
    auto db = open_ok(dir / "zelk.db");
    auto conn = db->conn();
    ASSERT_TRUE(conn->exec("CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                           "CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)")
                    .ok());
    {
        auto tx = Transaction::begin(*conn).value();
        ASSERT_TRUE(conn->exec("INSERT INTO child VALUES (42)").ok());
        auto commit = tx.commit();
        ASSERT_FALSE(commit.ok());
        EXPECT_NE(commit.error().detail.find("FOREIGN KEY"), std::string::npos) << commit.error().detail;
        EXPECT_TRUE(conn->autocommit());
    }
    EXPECT_TRUE(conn->autocommit());
    EXPECT_EQ(integer(*conn, "SELECT count(*) FROM child"), 0);
    EXPECT_TRUE(Transaction::begin(*conn).ok());
}

TEST(Db, PanicWhileHoldingTheLockPoisonsIt) {
    TempDir dir;
    auto db = open_ok(dir / "zelk.db");
    EXPECT_THROW(
        {
            auto conn = db->conn();
            base::panic("boom");
        },
        base::PanicError);
    try {
        db->conn();
        FAIL() << "expected a panic";
    } catch (const base::PanicError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("db mutex poisoned", 0), 0u) << e.what();
    }
}

TEST(ChunkIds, NeverExceedsTheChunkAndKeepsOrder) {
    std::vector<std::string> ids;
    for (int i = 0; i < 2001; ++i) ids.push_back(std::to_string(i));
    auto chunks = chunk_ids(ids, 1000);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 1000u);
    EXPECT_EQ(chunks[2].size(), 1u);
    EXPECT_EQ(chunks[2][0], "2000");
    EXPECT_TRUE(chunk_ids(std::vector<std::string>{}).empty());
    EXPECT_EQ(placeholders(3), "?,?,?");
    EXPECT_EQ(placeholders(0), "");
}

TEST(ChunkIds, DefaultChunkFitsTheConnectionLimit) {
    TempDir dir;
    auto db = open_ok(dir / "zelk.db");
    EXPECT_LT(MAX_IN_LIST + 16, static_cast<std::size_t>(db->conn()->max_parameters()));
}

TEST(ChunkIds, GeneratedInListsWorkForAnyNumberOfIds) {
    TempDir dir;
    auto db = open_ok(dir / "zelk.db");
    auto conn = db->conn();
    std::vector<std::string> ids;
    for (int i = 0; i < 40000; ++i) ids.push_back("font-" + std::to_string(i));
    {
        auto tx = Transaction::begin(*conn).value();
        auto ins = conn->prepare("INSERT INTO favorites (font_id, added_at) VALUES (?, 't')").value();
        for (const auto& id : ids) {
            ins.reset();
            ins.bind_text(1, id);
            ASSERT_TRUE(ins.exec().ok());
        }
        ASSERT_TRUE(tx.commit().ok());
    }
    std::int64_t deleted = 0;
    for (auto chunk : chunk_ids(ids)) {
        auto del = conn->prepare("DELETE FROM favorites WHERE font_id IN (" + placeholders(chunk.size()) + ")");
        ASSERT_TRUE(del.ok()) << del.error().display();
        for (std::size_t i = 0; i < chunk.size(); ++i) del->bind_text(static_cast<int>(i) + 1, chunk[i]);
        ASSERT_TRUE(del->exec().ok());
        deleted += conn->changes();
    }
    EXPECT_EQ(deleted, 40000);
    EXPECT_EQ(integer(*conn, "SELECT count(*) FROM favorites"), 0);
}

TEST(Headless, CliCreatesTheCatalog) {
    TempDir dir;
    auto data = dir / "data";
    auto r = test::run_cli_invoke(data.string(), "ping", "{}");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(std::filesystem::exists(data / "zelk.db"));
    auto db = open_ok(data / "zelk.db");
    EXPECT_EQ(integer(*db->conn(), "PRAGMA user_version"), SCHEMA_VERSION);
}

}  // namespace
}  // namespace zelk::db
