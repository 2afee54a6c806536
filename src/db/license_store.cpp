/*
 * Updates the licence fields of one face and counts faces by licence type. Both functions that
 * take the Db hold its connection in a local declared before the statement, so the statement is
 * destroyed first. Counting ends in a row collector that needs only text in column 0 and an
 * integer in column 1.
 */
#include "db/license_store.h"

namespace zelk::db {

namespace {

// A NULL parameter makes the update's COALESCE fall back to the stored column. Empty text is bound
// as NULL too, so passing "" cannot clear a field.
void bind_or_null(Statement& st, int index, const std::optional<std::string>& value) {
    if (value && !value->empty()) {
        st.bind_text(index, *value);
    } else {
        st.bind_null(index);
    }
}

}  // namespace

Result<std::vector<std::pair<std::string, std::int64_t>>> collect_name_counts(Statement& st) {
    std::vector<std::pair<std::string, std::int64_t>> rows;
    for (;;) {
        ZELK_TRY(bool row, st.step());
        if (!row) return rows;
        ZELK_TRY(auto name, st.get_text(0));
        ZELK_TRY(auto count, st.get_int64(1));
        rows.emplace_back(std::move(name), count);
    }
}

Status update_font_license(Db& db, const std::string& id, const std::optional<std::string>& license,
                           const std::optional<std::string>& license_url,
                           const std::optional<std::string>& license_type, const std::optional<std::string>& origin) {
    auto conn = db.conn();
    ZELK_TRY(auto st, conn->prepare("UPDATE fonts SET license = COALESCE(?, license),\n"
                                    "    license_url = COALESCE(?, license_url),\n"
                                    "    license_type = COALESCE(?, license_type),\n"
                                    "    origin = COALESCE(?, origin) WHERE id = ?"));
    bind_or_null(st, 1, license);
    bind_or_null(st, 2, license_url);
    bind_or_null(st, 3, license_type);
    bind_or_null(st, 4, origin);
    st.bind_text(5, id);
    return st.exec();
}

Result<std::vector<std::pair<std::string, std::int64_t>>> license_type_counts(Db& db) {
    auto conn = db.conn();
    // Faces with a NULL type and faces storing the text 'unknown' fall into one group. Groups of
    // equal size come in no set order.
    ZELK_TRY(auto st, conn->prepare("SELECT COALESCE(license_type, 'unknown') AS lt, COUNT(*) AS n\n"
                                    "FROM fonts GROUP BY lt ORDER BY n DESC"));
    return collect_name_counts(st);
}

}  // namespace zelk::db
