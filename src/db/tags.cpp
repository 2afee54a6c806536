/*
 * Stores tags and the links between tags and fonts. Both listings pass their rows through one
 * type-checked reader, so their SELECTs must keep the column order id, name, color. Adding and
 * removing links share the same runners and differ only in the SQL constant handed over: one
 * runner handles a single link, the other a whole list inside a transaction.
 */
#include "db/tags.h"

#include <sqlite3.h>

namespace zelk::db {
namespace {

// Both link statements take the font id first and the tag id second, which lets the runners bind
// either one the same way. OR IGNORE covers a duplicate link but not a foreign key failure.
constexpr const char* INSERT_LINK = "INSERT OR IGNORE INTO font_tags (font_id, tag_id) VALUES (?, ?)";
constexpr const char* DELETE_LINK = "DELETE FROM font_tags WHERE font_id = ? AND tag_id = ?";

AppError tag_column_error(int col, const char* expected) {
    return AppError::database("Invalid column type at index " + std::to_string(col) + ", expected " + expected);
}

Result<std::vector<Tag>> read_tags(Statement& st) {
    return collect_rows<Tag>(st, tag_from_row);
}

// A single statement is atomic by itself, so this opens no transaction, and the caller does not
// learn whether a row changed.
Status run_link(Connection& conn, const char* sql, std::int64_t tag_id, std::string_view font_id) {
    ZELK_TRY(auto st, conn.prepare(sql));
    st.bind_text(1, font_id).bind_int64(2, tag_id);
    return st.exec();
}

// Runs one prepared statement once per font id and adds up the changed rows. With INSERT_LINK,
// three ids of which one is already linked give 2. A failing id returns before the commit, so the
// earlier ones do not stay either.
Result<std::int64_t> run_links(Connection& conn, const char* sql, std::int64_t tag_id,
                               std::span<const std::string> font_ids) {
    ZELK_TRY(auto tx, Transaction::begin(conn));
    std::int64_t changed = 0;
    // An empty list prepares nothing and returns 0.
    if (!font_ids.empty()) {
        ZELK_TRY(auto st, conn.prepare(sql));
        for (const auto& font_id : font_ids) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            st.reset();
            st.bind_text(1, font_id).bind_int64(2, tag_id);
            ZELK_CHECK(st.exec());
            // The connection reports only the latest statement's changes, so they are added up
            // after each run.
            changed += conn.changes();
        }
    }
    ZELK_CHECK(tx.commit());
    return changed;
}

}  // namespace

Json tag_to_json(const Tag& t) {
    Json j = Json::object();
    j["id"] = t.id;
    j["name"] = t.name;
    j["color"] = t.color;
    return j;
}

// The storage class is checked before reading because SQLite converts silently: text such as "abc"
// in an integer column would read as 0. A NULL in one of the three columns is refused too.
Result<Tag> tag_from_row(const Statement& row) {
    if (row.column_type(0) != SQLITE_INTEGER) return tag_column_error(0, "integer");
    for (int col : {1, 2})
        if (row.column_type(col) != SQLITE_TEXT) return tag_column_error(col, "text");
    return Tag{row.column_int64(0), row.column_text(1), row.column_text(2)};
}

Result<std::vector<Tag>> list_tags(Connection& conn) {
    ZELK_TRY(auto st, conn.prepare("SELECT id, name, color FROM tags ORDER BY name COLLATE NOCASE"));
    return read_tags(st);
}

Result<std::vector<Tag>> list_tags_for_font(Connection& conn, std::string_view font_id) {
    ZELK_TRY(auto st, conn.prepare("SELECT t.id, t.name, t.color FROM tags t\n"
                                   "JOIN font_tags ft ON ft.tag_id = t.id\n"
                                   "WHERE ft.font_id = ?\n"
                                   "ORDER BY t.name COLLATE NOCASE"));
    st.bind_text(1, font_id);
    return read_tags(st);
}

// One transaction, so the tag another process deletes meanwhile cannot vanish between the
// insert and the look-up; inside a caller's transaction that one serves.
Result<std::int64_t> ensure_tag(Connection& conn, std::string_view name, std::optional<std::string_view> color) {
    std::optional<Transaction> tx;
    // SQLite does not nest BEGIN. Outside autocommit mode a transaction is already open, so `tx`
    // stays empty and the commit is left to whoever opened it.
    if (conn.autocommit()) {
        ZELK_TRY(auto own, Transaction::begin(conn));
        // Moved to the outer variable so that the transaction outlives this block and covers both
        // statements below.
        tx.emplace(std::move(own));
    }
    std::int64_t id = 0;
    {
        ZELK_TRY(auto st, conn.prepare("INSERT OR IGNORE INTO tags (name, color) VALUES (?, ?)"));
        // A missing colour is stored as empty text, not NULL, which tag_from_row would refuse.
        st.bind_text(1, name).bind_text(2, color.value_or(""));
        ZELK_CHECK(st.exec());
        // 0 marks a name that was already there; last_insert_rowid would then belong to an earlier
        // insert.
        id = conn.changes() > 0 ? conn.last_insert_rowid() : 0;
    }
    if (id == 0) {
        ZELK_TRY(auto st, conn.prepare("SELECT id FROM tags WHERE name = ?"));
        st.bind_text(1, name);
        ZELK_TRY(bool row, st.step());
        if (!row) return AppError::database("Query returned no rows");
        if (st.column_type(0) != SQLITE_INTEGER) return tag_column_error(0, "integer");
        id = st.column_int64(0);
    }
    if (tx) ZELK_CHECK(tx->commit());
    return id;
}

// An id that matches no row still succeeds, as a DELETE without matches is no error.
Status delete_tag(Connection& conn, std::int64_t id) {
    ZELK_TRY(auto st, conn.prepare("DELETE FROM tags WHERE id = ?"));
    st.bind_int64(1, id);
    return st.exec();
}

Status insert_font_tag(Connection& conn, std::int64_t tag_id, std::string_view font_id) {
    return run_link(conn, INSERT_LINK, tag_id, font_id);
}

Status remove_font_tag(Connection& conn, std::int64_t tag_id, std::string_view font_id) {
    return run_link(conn, DELETE_LINK, tag_id, font_id);
}

Result<std::int64_t> apply_tag_to_fonts(Connection& conn, std::int64_t tag_id, std::span<const std::string> font_ids) {
    return run_links(conn, INSERT_LINK, tag_id, font_ids);
}

Result<std::int64_t> remove_tag_from_fonts(Connection& conn, std::int64_t tag_id,
                                           std::span<const std::string> font_ids) {
    return run_links(conn, DELETE_LINK, tag_id, font_ids);
}

}  // namespace zelk::db
