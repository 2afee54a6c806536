/*
 * Keeps favourites in one table and the sample text and view time of each font in another. The
 * writers of the second table replace the whole row and carry the other column over in the same
 * statement. Id lists share one reader that fails on the first bad row, while the text-pair reader
 * at the end tolerates errors.
 */
#include "db/user_data.h"

#include "db/timestamp.h"

namespace zelk::db {
namespace {

// Steps until the rows run out. A failing step or an unreadable text discards what was collected
// and returns the error.
Result<std::vector<std::string>> first_column_texts(Statement& st) {
    std::vector<std::string> out;
    for (;;) {
        ZELK_TRY(bool row, st.step());
        if (!row) return out;
        ZELK_TRY(auto id, st.get_text(0));
        out.push_back(std::move(id));
    }
}

}  // namespace

Result<bool> is_favorite(Connection& conn, std::string_view font_id) {
    // The aggregate yields one row even for an unknown id, with value 0, so a missing row below is
    // an error and not a "no".
    ZELK_TRY(auto st, conn.prepare("SELECT COUNT(*) > 0 FROM favorites WHERE font_id = ?"));
    st.bind_text(1, font_id);
    ZELK_TRY(bool row, st.step());
    if (!row) return AppError::database("favourite query returned no row");
    ZELK_TRY(auto value, st.get_int64(0));
    return value != 0;
}

// The read and the write share one transaction: another process toggling the same font waits
// for it instead of acting on a state that is about to change.
Result<bool> toggle_favorite(Connection& conn, std::string_view font_id) {
    ZELK_TRY(auto tx, Transaction::begin(conn));
    ZELK_TRY(bool favorite, is_favorite(conn, font_id));
    // Both statements take the font id as their first parameter. Only the INSERT has a second one,
    // which is why the time is bound conditionally below.
    ZELK_TRY(auto st, conn.prepare(favorite ? "DELETE FROM favorites WHERE font_id = ?"
                                            : "INSERT INTO favorites (font_id, added_at) VALUES (?, ?)"));
    st.bind_text(1, font_id);
    if (!favorite) st.bind_text(2, now_rfc3339());
    ZELK_CHECK(st.exec());
    ZELK_CHECK(tx.commit());
    return !favorite;
}

// Equal stamps (the same microsecond) fall back to insertion order: each write gets a new rowid.
Result<std::vector<std::string>> favorite_ids(Connection& conn) {
    ZELK_TRY(auto st, conn.prepare("SELECT font_id FROM favorites ORDER BY added_at DESC, rowid DESC"));
    return first_column_texts(st);
}

// REPLACE deletes the old row and inserts a new one, so a column left out would lose its value.
// The subquery fetches the stored view time first, and COALESCE supplies '' when the font had no
// row. The id is bound twice because each plain `?` is a parameter of its own.
Status set_sample_text(Connection& conn, std::string_view font_id, std::string_view text) {
    ZELK_TRY(auto st, conn.prepare("INSERT OR REPLACE INTO font_user_data (font_id, sample_text, last_viewed_at) "
                                   "VALUES (?, ?, COALESCE((SELECT last_viewed_at FROM font_user_data "
                                   "WHERE font_id = ?), ''))"));
    st.bind_text(1, font_id).bind_text(2, text).bind_text(3, font_id);
    return st.exec();
}

// The mirror of set_sample_text: here the sample text is carried over and the view time is
// replaced.
Status mark_font_viewed(Connection& conn, std::string_view font_id) {
    ZELK_TRY(auto st, conn.prepare("INSERT OR REPLACE INTO font_user_data (font_id, sample_text, last_viewed_at) "
                                   "VALUES (?, COALESCE((SELECT sample_text FROM font_user_data "
                                   "WHERE font_id = ?), ''), ?)"));
    st.bind_text(1, font_id).bind_text(2, font_id).bind_text(3, now_rfc3339());
    return st.exec();
}

Result<std::optional<std::string>> sample_text(Connection& conn, std::string_view font_id) {
    ZELK_TRY(auto st, conn.prepare("SELECT sample_text FROM font_user_data WHERE font_id = ?"));
    st.bind_text(1, font_id);
    ZELK_TRY(bool row, st.step());
    if (!row) return std::optional<std::string>();
    ZELK_TRY(auto text, st.get_text(0));
    return std::optional<std::string>(std::move(text));
}

Result<std::vector<std::string>> recently_viewed_ids(Connection& conn, std::int64_t limit) {
    // The join drops ids without a row in `fonts`, and the '' test drops rows that set_sample_text
    // created for fonts not yet viewed. Equal view times fall back to the higher rowid. In SQLite
    // a limit of 0 gives no rows and a negative one means no limit.
    ZELK_TRY(auto st, conn.prepare("SELECT u.font_id FROM font_user_data u JOIN fonts f ON f.id = u.font_id "
                                   "WHERE u.last_viewed_at != '' "
                                   "ORDER BY u.last_viewed_at DESC, u.rowid DESC LIMIT ?1"));
    st.bind_int64(1, limit);
    return first_column_texts(st);
}

std::vector<std::pair<std::string, std::string>> collect_text_pairs(Statement& rows) {
    std::vector<std::pair<std::string, std::string>> out;
    for (;;) {
        auto row = rows.step();
        // A failed step and the normal end look alike to the caller, who gets the pairs read so
        // far.
        if (!row.ok() || !row.value()) return out;
        auto first = rows.get_text(0);
        auto second = rows.get_text(1);
        if (first.ok() && second.ok()) out.emplace_back(std::move(first).value(), std::move(second).value());
    }
}

}  // namespace zelk::db
