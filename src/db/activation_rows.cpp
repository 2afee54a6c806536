/*
 * Keeps the table of activated fonts, each function running a single statement on the caller's
 * connection. Recording replaces a font's row, loading copies the rows into plain structs, and the
 * deletes clear one font or a whole scope. No function opens a transaction, so a caller that needs
 * several changes to succeed or fail together must open one.
 */
#include "db/activation_rows.h"

#include "db/timestamp.h"

namespace zelk::db {

Status record_activation(Connection& conn, std::string_view font_id, std::string_view scope) {
    ZELK_TRY(auto st, conn.prepare(
                          "INSERT OR REPLACE INTO activation_state (font_id, scope, activated_at) VALUES (?, ?, ?)"));
    st.bind_text(1, font_id).bind_text(2, scope).bind_text(3, now_rfc3339_offset());
    return st.exec();
}

Result<std::vector<ActivationRow>> load_activation_rows(Connection& conn) {
    ZELK_TRY(auto st, conn.prepare("SELECT font_id, scope, activated_at FROM activation_state"));
    std::vector<ActivationRow> rows;
    for (;;) {
        ZELK_TRY(bool more, st.step());
        if (!more) break;
        ZELK_TRY(auto font_id, st.get_text(0));
        ZELK_TRY(auto scope, st.get_text(1));
        ZELK_TRY(auto activated_at, st.get_text(2));
        rows.push_back({std::move(font_id), std::move(scope), std::move(activated_at)});
    }
    return rows;
}

Status delete_activation(Connection& conn, std::string_view font_id) {
    ZELK_TRY(auto st, conn.prepare("DELETE FROM activation_state WHERE font_id = ?"));
    st.bind_text(1, font_id);
    return st.exec();
}

Status delete_activations(Connection& conn, bool include_permanent) {
    // Any scope text other than exactly 'temporary' survives the narrower delete.
    return conn.exec(include_permanent ? "DELETE FROM activation_state"
                                       : "DELETE FROM activation_state WHERE scope = 'temporary'");
}

}  // namespace zelk::db
