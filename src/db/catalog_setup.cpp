#include "db/catalog_setup.h"

#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <sqlite3.h>

#include "base/logging.h"
#include "db/font_store.h"

namespace zelk::db {
namespace {

constexpr std::string_view kSetupLogTarget = "zelk_app_lib::db";
constexpr int kBusyTimeoutMs = 5000;
constexpr const char* kLicenseTypeIndex = "idx_fonts_license_type";

// The five columns added to `fonts` after its first version, in the order they came.
struct MigratedColumn {
    const char* name;
    const char* sql;
};
constexpr MigratedColumn kMigratedColumns[] = {
    {"unicode_blocks", "ALTER TABLE fonts ADD COLUMN unicode_blocks BLOB NOT NULL DEFAULT x''"},
    {"outline_metrics_json", "ALTER TABLE fonts ADD COLUMN outline_metrics_json TEXT"},
    {"license_url", "ALTER TABLE fonts ADD COLUMN license_url TEXT"},
    {"license_type", "ALTER TABLE fonts ADD COLUMN license_type TEXT"},
    {"origin", "ALTER TABLE fonts ADD COLUMN origin TEXT"},
};

// Every table and index the schema creates, read from its own text so the two never differ.
const std::vector<std::string>& schema_object_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        static const std::regex created(R"(IF NOT EXISTS\s+(\w+))");
        std::string sql = SCHEMA_SQL;
        for (std::sregex_iterator it(sql.begin(), sql.end(), created), end; it != end; ++it) out.push_back((*it)[1]);
        out.push_back(kLicenseTypeIndex);
        return out;
    }();
    return names;
}

Result<std::int64_t> single_integer(Connection& conn, const std::string& sql) {
    ZELK_TRY(auto st, conn.prepare(sql));
    ZELK_TRY(bool row, st.step());
    if (!row) return AppError::database(sql + " returned no row");
    return st.column_int64(0);
}

Result<bool> schema_is_current(Connection& conn) {
    ZELK_TRY(auto version, single_integer(conn, "PRAGMA user_version"));
    if (version < SCHEMA_VERSION) return false;
    const auto& names = schema_object_names();
    std::string list;
    for (const auto& name : names) list += (list.empty() ? "'" : ",'") + name + "'";
    ZELK_TRY(auto present, single_integer(conn, "SELECT COUNT(*) FROM sqlite_schema WHERE name IN (" + list + ")"));
    return present == static_cast<std::int64_t>(names.size());
}

Status create_and_migrate(Connection& conn) {
    // Another process may be doing the same: IMMEDIATE waits for it (busy timeout) and then
    // finds everything in place.
    ZELK_TRY(auto tx, Transaction::begin(conn));
    ZELK_CHECK(conn.exec(SCHEMA_SQL));
    ZELK_TRY(auto version, single_integer(conn, "PRAGMA user_version"));
    bool migrated = false;
    if (version < SCHEMA_VERSION) {
        for (const auto& column : kMigratedColumns) {
            ZELK_TRY(bool exists, column_exists(conn, column.name));
            if (!exists) ZELK_CHECK(conn.exec(column.sql));
        }
        ZELK_CHECK(conn.exec(fmt::format("PRAGMA user_version = {}", SCHEMA_VERSION)));
        migrated = true;
    }
    ZELK_CHECK(conn.exec(fmt::format("CREATE INDEX IF NOT EXISTS {} ON fonts(license_type)", kLicenseTypeIndex)));
    ZELK_CHECK(tx.commit());
    if (migrated) base::log_info(kSetupLogTarget, "migrated catalog schema to version {}", SCHEMA_VERSION);
    return base::ok_status();
}

// Turning a new catalog to WAL upgrades a read lock to a write lock, which SQLite does not wait
// for (waiting there could deadlock), so a second first start would fail at once. BEGIN EXCLUSIVE
// does wait, for the first one's switch to end (busy timeout); asked again, the catalog is in WAL.
Status use_wal(Connection& conn) {
    for (;;) {
        auto switched = conn.exec("PRAGMA journal_mode = WAL");
        if (switched.ok() || (switched.error().code & 0xff) != SQLITE_BUSY) return switched;
        ZELK_CHECK(conn.exec("BEGIN EXCLUSIVE"));
        ZELK_CHECK(conn.exec("ROLLBACK"));
    }
}

// A SQLite file of some other program may hold tables of our names with other columns.
Status check_fonts_table(Connection& conn) {
    auto probe = conn.prepare(fmt::format("SELECT {} FROM fonts LIMIT 0", FONT_COLUMNS));
    if (probe.ok()) return base::ok_status();
    return AppError::database("catalog schema check failed: " + probe.error().detail, SQLITE_NOTADB);
}

}  // namespace

Status prepare_catalog(Connection& conn) {
    if (sqlite3_busy_timeout(conn.raw(), kBusyTimeoutMs) != SQLITE_OK) return conn.last_error();
    ZELK_CHECK(use_wal(conn));
    ZELK_CHECK(conn.exec("PRAGMA foreign_keys = ON"));
    ZELK_TRY(bool current, schema_is_current(conn));
    if (!current) {
        auto created = create_and_migrate(conn);
        // Our own statements fail as SQL only on tables of the same name that are not ours.
        if (!created.ok() && (created.error().code & 0xff) == SQLITE_ERROR)
            return AppError::database("catalog schema check failed: " + created.error().detail, SQLITE_NOTADB);
        ZELK_CHECK(std::move(created));
    }
    return check_fonts_table(conn);
}

}  // namespace zelk::db
