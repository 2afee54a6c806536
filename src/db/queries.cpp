/*
 * Turns a font filter into one SQL statement and delivers its page as records or as JSON text; it
 * also reads family counts and source folders. Both font lists use the same statement builder, so
 * they agree on conditions and order and differ only in how a row is converted. The first failed
 * step or read ends a call with its error, and the rows gathered so far are dropped.
 */
#include "db/queries.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "db/font_search.h"
#include "db/font_store.h"

namespace zelk::db {

namespace {

// The filtered, ordered page of FONT_COLUMNS rows, ready to step.
Result<Statement> prepare_font_query(Connection& conn, const FontFilter& filter) {
    // The constant 1=1 lets each filter append its own AND without knowing whether it comes first.
    // Each value joins `params` right after its placeholder, which keeps the two in the same
    // order.
    std::string sql = fmt::format("SELECT {} FROM fonts WHERE 1=1", FONT_COLUMNS);
    std::vector<std::string> params;
    // A query that reduces to an empty search key adds no condition, so the list is the same as
    // without a query.
    if (filter.query && !font_search_key(*filter.query).empty()) {
        sql += " AND font_search_matches(?, family_name, subfamily_name, full_name, postscript_name)";
        params.push_back(*filter.query);
    }
    if (filter.category) {
        sql += " AND category = ?";
        params.emplace_back(to_text(*filter.category));
    }
    if (filter.family) {
        sql += " AND family_name = ?";
        params.push_back(*filter.family);
    }
    if (filter.license_type) {
        sql += " AND license_type = ?";
        params.push_back(*filter.license_type);
    }
    sql += " ORDER BY family_name COLLATE NOCASE, subfamily_name COLLATE NOCASE LIMIT ? OFFSET ?";

    ZELK_TRY(auto st, conn.prepare(sql));
    // Parameters count from 1. With only category and family set, they take 1 and 2, the limit
    // takes 3 and the offset 4.
    int index = 1;
    for (const auto& p : params) st.bind_text(index++, p);
    st.bind_int64(index++, filter.limit);
    st.bind_int64(index, filter.offset);
    return st;
}

}  // namespace

Result<std::vector<FontRecord>> query_fonts(Connection& conn, const FontFilter& filter) {
    ZELK_TRY(auto st, prepare_font_query(conn, filter));
    return collect_rows<FontRecord>(st, font_from_row);
}

Result<std::string> query_fonts_json(Connection& conn, const FontFilter& filter, base::FilePresence* files) {
    // The total serves only to size the output buffer. With 1200 faces, offset 1000 and limit 500
    // the estimate is min(200, 500) = 200; a negative limit means no limit to SQLite, so it does
    // not cap the estimate.
    ZELK_TRY(auto count, conn.prepare("SELECT COUNT(*) FROM fonts"));
    ZELK_CHECK(count.step());
    // At most the page; a filter may keep fewer.
    const std::int64_t rows = std::min(count.column_int64(0) - std::max<std::int64_t>(filter.offset, 0),
                                       filter.limit < 0 ? std::numeric_limits<std::int64_t>::max() : filter.limit);
    ZELK_TRY(auto st, prepare_font_query(conn, filter));
    // An offset past the end makes the estimate negative; it is raised to 0 before the cast, which
    // would otherwise turn it into a huge unsigned number.
    FontRowWriter writer(static_cast<std::size_t>(std::max<std::int64_t>(rows, 0)), files);
    std::string out = "[";
    for (;;) {
        ZELK_TRY(bool row, st.step());
        if (!row) break;
        // A size of 1 means only "[" has been written, so the first row gets no comma.
        if (out.size() > 1) out += ',';
        ZELK_CHECK(writer.append(out, st));
    }
    out += ']';
    return out;
}

Result<std::vector<std::pair<std::string, std::int64_t>>> family_counts(Connection& conn) {
    ZELK_TRY(auto st, conn.prepare("SELECT family_name, COUNT(*) FROM fonts\n"
                                   "             GROUP BY family_name ORDER BY family_name COLLATE NOCASE"));
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (;;) {
        ZELK_TRY(bool row, st.step());
        if (!row) return out;
        ZELK_TRY(std::string family, st.get_text(0));
        ZELK_TRY(std::int64_t count, st.get_int64(1));
        out.emplace_back(std::move(family), count);
    }
}

Result<std::vector<Source>> list_sources(Connection& conn) {
    ZELK_TRY(auto st, conn.prepare("SELECT id, path, recursive, added_at FROM sources ORDER BY added_at"));
    std::vector<Source> out;
    for (;;) {
        ZELK_TRY(bool row, st.step());
        if (!row) return out;
        Source source;
        ZELK_TRY(source.id, st.get_int64(0));
        ZELK_TRY(source.path, st.get_text(1));
        ZELK_TRY(std::int64_t recursive, st.get_int64(2));
        source.recursive = recursive != 0;
        ZELK_TRY(source.added_at, st.get_text(3));
        out.push_back(std::move(source));
    }
}

Json to_json(const Source& s) {
    Json out = Json::object();
    out["id"] = s.id;
    out["path"] = s.path;
    out["recursive"] = s.recursive;
    out["added_at"] = s.added_at;
    return out;
}

}  // namespace zelk::db
