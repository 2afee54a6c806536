#include "db/font_delete.h"

namespace zelk::db {

Result<std::int64_t> delete_fonts_by_ids(Connection& conn, std::span<const std::string> ids) {
    std::int64_t deleted = 0;
    for (auto chunk : chunk_ids(ids)) {
        ZELK_TRY(auto st, conn.prepare("DELETE FROM fonts WHERE id IN (" + placeholders(chunk.size()) + ")"));
        for (std::size_t i = 0; i < chunk.size(); ++i) st.bind_text(static_cast<int>(i + 1), chunk[i]);
        ZELK_CHECK(st.exec());
        deleted += conn.changes();
    }
    return deleted;
}

}  // namespace zelk::db
