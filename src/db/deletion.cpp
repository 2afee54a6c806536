#include "db/deletion.h"

#include <fmt/format.h>

namespace zelk::db {
namespace {

Result<std::int64_t> delete_where_in(Connection& conn, std::string_view table, std::string_view column,
                                     std::span<const std::string> ids) {
    ZELK_TRY(auto st, conn.prepare(fmt::format("DELETE FROM {} WHERE {} IN ({})", table, column,
                                               placeholders(ids.size()))));
    int index = 1;
    for (const auto& id : ids) st.bind_text(index++, id);
    ZELK_CHECK(st.exec());
    return conn.changes();
}

}  // namespace

Status clear_library(Connection& conn) { return conn.exec("DELETE FROM fonts;"); }

Status delete_activation_rows(Connection& conn, std::span<const std::string> ids) {
    for (auto chunk : chunk_ids(ids)) ZELK_CHECK(delete_where_in(conn, "activation_state", "font_id", chunk));
    return base::ok_status();
}

Status delete_font(Connection& conn, std::string_view id) {
    ZELK_TRY(auto fonts, conn.prepare("DELETE FROM fonts WHERE id = ?"));
    fonts.bind_text(1, id);
    ZELK_CHECK(fonts.exec());
    for (const auto& link : FONT_LINK_TABLES) {
        ZELK_TRY(auto st, conn.prepare(fmt::format("DELETE FROM {} WHERE {} = ?", link.table, link.column)));
        st.bind_text(1, id);
        ZELK_CHECK(st.exec());
    }
    return base::ok_status();
}

Result<std::int64_t> delete_font_rows(Connection& conn, std::span<const std::string> ids) {
    std::int64_t deleted = 0;
    for (auto chunk : chunk_ids(ids)) {
        ZELK_TRY(auto n, delete_where_in(conn, "fonts", "id", chunk));
        deleted += n;
    }
    return deleted;
}

Result<std::int64_t> delete_fonts(Connection& conn, std::span<const std::string> ids) {
    if (ids.empty()) return std::int64_t{0};
    auto chunks = chunk_ids(ids);
    ZELK_TRY(auto tx, Transaction::begin(conn));
    ZELK_TRY(auto deleted, delete_font_rows(conn, ids));
    // A link left behind would be reported as deleted; a failure here undoes the whole call.
    for (const auto& link : FONT_LINK_TABLES) {
        for (auto chunk : chunks) ZELK_CHECK(delete_where_in(conn, link.table, link.column, chunk));
    }
    ZELK_CHECK(tx.commit());
    return deleted;
}

}  // namespace zelk::db
