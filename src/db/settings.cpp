/*
 * Reads and writes single settings by key, preparing a fresh statement for each call on the
 * caller's connection.
 */
#include "db/settings.h"

namespace zelk::db {

Result<std::optional<std::string>> get_setting(Connection& conn, std::string_view key) {
    ZELK_TRY(auto st, conn.prepare("SELECT value FROM settings WHERE key = ?"));
    st.bind_text(1, key);
    ZELK_TRY(bool row, st.step());
    if (!row) return std::optional<std::string>();
    ZELK_TRY(auto value, st.get_text(0));
    return std::optional<std::string>(std::move(value));
}

Status set_setting(Connection& conn, std::string_view key, std::string_view value) {
    // REPLACE works here because `key` is the primary key: setting it again removes the old row
    // instead of adding a second.
    ZELK_TRY(auto st, conn.prepare("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"));
    st.bind_text(1, key).bind_text(2, value);
    return st.exec();
}

}  // namespace zelk::db
