/*
 * Writes, deletes and counts rows of the `sources` table on a connection the caller supplies. Each
 * function prepares a statement, binds its values and passes a failure straight back as its
 * result; only the insert spans several statements and opens a transaction.
 */
#include "db/source_store.h"

#include "db/timestamp.h"

namespace zelk::db {

// One transaction, so a row another process removes meanwhile cannot vanish between the insert
// and the look-up.
Result<std::int64_t> insert_source(Connection& conn, std::string_view path, bool recursive) {
    ZELK_TRY(auto tx, Transaction::begin(conn));
    ZELK_TRY(auto insert, conn.prepare("INSERT OR IGNORE INTO sources (path, recursive, added_at) VALUES (?, ?, ?)"));
    insert.bind_text(1, path).bind_int64(2, recursive ? 1 : 0).bind_text(3, now_rfc3339());
    ZELK_CHECK(insert.exec());
    std::int64_t id = 0;
    // An insert ignored because the path is already stored changes 0 rows and leaves
    // last_insert_rowid at some earlier insert, so the id then has to come from a look-up by path.
    if (conn.changes() == 1) {
        id = conn.last_insert_rowid();
    } else {
        ZELK_TRY(auto select, conn.prepare("SELECT id FROM sources WHERE path = ?"));
        select.bind_text(1, path);
        ZELK_TRY(bool row, select.step());
        if (!row) return AppError::database("source row vanished after insert");
        ZELK_TRY(id, select.get_int64(0));
    }
    ZELK_CHECK(tx.commit());
    return id;
}

Status delete_source(Connection& conn, std::int64_t id) {
    ZELK_TRY(auto st, conn.prepare("DELETE FROM sources WHERE id = ?"));
    st.bind_int64(1, id);
    return st.exec();
}

Result<std::int64_t> count_vault_sources(Connection& conn) {
    // The separator before the name is part of each pattern: "/fonts/Vault" counts,
    // "/fonts/myvault" does not.
    ZELK_TRY(auto st, conn.prepare("SELECT COUNT(*) FROM sources WHERE path LIKE '%/vault' OR path LIKE '%\\vault'"));
    ZELK_TRY(bool row, st.step());
    if (!row) return std::int64_t{0};
    return st.get_int64(0);
}

}  // namespace zelk::db
