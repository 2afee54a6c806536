/*
 * Runs two aggregate queries over `fonts`, one after the other on the caller's connection, and
 * returns both numbers, or the first error in place of a half-filled result.
 */
#include "db/library_stats.h"

namespace zelk::db {
namespace {

// `sql` must give an integer in column 0 of its first row; no further row is read.
Result<std::int64_t> count(Connection& conn, const char* sql) {
    ZELK_TRY(auto st, conn.prepare(sql));
    ZELK_TRY(bool row, st.step());
    if (!row) return AppError::database("count query returned no row");
    return st.get_int64(0);
}

}  // namespace

Result<LibraryStats> library_stats(Connection& conn) {
    LibraryStats stats;
    ZELK_TRY(stats.fonts, count(conn, "SELECT COUNT(*) FROM fonts"));
    ZELK_TRY(stats.families, count(conn, "SELECT COUNT(DISTINCT family_name) FROM fonts"));
    return stats;
}

Json to_json(const LibraryStats& stats) { return Json{{"fonts", stats.fonts}, {"families", stats.families}}; }

}  // namespace zelk::db
