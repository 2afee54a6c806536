/*
 * Stores font collections and turns them into font records. Collection rows pass through one
 * reader that checks column types, so a damaged row becomes an error and not a blank field. A
 * static collection goes from membership rows to ids to records, while a smart one hands its rule
 * to smart_collection_fonts. The writing functions open no transaction, so callers group the
 * writes that belong together.
 */
#include "db/collections.h"

#include <sqlite3.h>

#include <unordered_set>

#include "db/font_store.h"
#include "db/smart_rules.h"
#include "db/timestamp.h"

namespace zelk::db {
namespace {

// collection_from_row reads these columns by position, so the order here and the indexes there
// must change together.
constexpr const char* COLLECTION_SELECT = "SELECT id, name, type, rule_json, parent_id, created_at FROM collections";

AppError column_error(int col, const char* expected) {
    return AppError::database("Invalid column type at index " + std::to_string(col) + ", expected " + expected);
}

Result<std::vector<Collection>> read_collections(Statement& st) {
    return collect_rows<Collection>(st, collection_from_row);
}

}  // namespace

Json collection_to_json(const Collection& c) {
    Json j = Json::object();
    j["id"] = c.id;
    j["name"] = c.name;
    j["type"] = c.type;
    // The key is written even when the value is absent, so the object has the same six keys for
    // every collection.
    j["ruleJson"] = c.rule_json ? Json(*c.rule_json) : Json();
    j["parentId"] = c.parent_id ? Json(*c.parent_id) : Json();
    j["createdAt"] = c.created_at;
    return j;
}

Result<Collection> collection_from_row(const Statement& row) {
    Collection c;
    // The type is checked before the value is read because SQLite's getters convert silently: an
    // id stored as the text "abc" would come back as 0.
    if (row.column_type(0) != SQLITE_INTEGER) return column_error(0, "integer");
    c.id = row.column_int64(0);
    for (int col : {1, 2, 5})
        if (row.column_type(col) != SQLITE_TEXT) return column_error(col, "text");
    c.name = row.column_text(1);
    c.type = row.column_text(2);
    c.created_at = row.column_text(5);
    // NULL leaves the optional unset, while empty text sets it to an empty string, so the two stay
    // distinct.
    switch (row.column_type(3)) {
        case SQLITE_NULL: break;
        case SQLITE_TEXT: c.rule_json = row.column_text(3); break;
        default: return column_error(3, "text or null");
    }
    switch (row.column_type(4)) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER: c.parent_id = row.column_int64(4); break;
        default: return column_error(4, "integer or null");
    }
    return c;
}

Result<std::vector<Collection>> list_collections(Connection& conn, std::optional<std::int64_t> parent_id) {
    std::string sql = COLLECTION_SELECT;
    // In SQL nothing equals NULL, so roots need IS NULL; binding a null to "parent_id = ?" would
    // match no row. Only the first form has a parameter, hence the conditional bind below.
    sql += parent_id ? " WHERE parent_id = ?" : " WHERE parent_id IS NULL";
    sql += " ORDER BY name COLLATE NOCASE";
    ZELK_TRY(auto st, conn.prepare(sql));
    if (parent_id) st.bind_int64(1, *parent_id);
    return read_collections(st);
}

Result<Collection> get_collection(Connection& conn, std::int64_t id) {
    ZELK_TRY(auto st, conn.prepare(std::string(COLLECTION_SELECT) + " WHERE id = ?"));
    st.bind_int64(1, id);
    ZELK_TRY(bool row, st.step());
    if (!row) return AppError::message("collection not found: " + std::to_string(id));
    return collection_from_row(st);
}

// The ids come in no promised order, and an unknown collection gives an empty list, just like one
// without members.
Result<std::vector<std::string>> collection_font_ids(Connection& conn, std::int64_t collection_id) {
    ZELK_TRY(auto st, conn.prepare("SELECT font_id FROM collection_fonts WHERE collection_id = ?"));
    st.bind_int64(1, collection_id);
    std::vector<std::string> ids;
    while (true) {
        ZELK_TRY(bool row, st.step());
        if (!row) break;
        if (st.column_type(0) != SQLITE_TEXT) return column_error(0, "text");
        ids.push_back(st.column_text(0));
    }
    return ids;
}

Result<std::vector<FontRecord>> get_fonts_by_ids(Connection& conn, std::span<const std::string> ids) {
    // One IN list cannot take more ids than SQLite has parameters, so the list goes in slices;
    // repeats are dropped first so that slices cannot return a font twice.
    std::vector<std::string> unique;
    // The views point at the caller's strings, which outlive this set, so ids are copied only into
    // the list that is sliced.
    std::unordered_set<std::string_view> seen;
    unique.reserve(ids.size());
    for (const auto& id : ids)
        if (seen.insert(id).second) unique.push_back(id);

    std::vector<FontRecord> fonts;
    // Records come slice by slice in the order SQLite finds them, not in the order of the ids, and
    // ids without a row are left out. An empty list makes no slice and runs no query.
    for (auto slice : chunk_ids(unique)) {
        ZELK_TRY(auto st, conn.prepare("SELECT " + std::string(FONT_COLUMNS) + " FROM fonts WHERE id IN (" +
                                       placeholders(slice.size()) + ")"));
        // SQLite numbers parameters from 1, so slice[0] goes to parameter 1.
        for (std::size_t i = 0; i < slice.size(); ++i) st.bind_text(static_cast<int>(i + 1), slice[i]);
        while (true) {
            ZELK_TRY(bool row, st.step());
            if (!row) break;
            ZELK_TRY(auto font, font_from_row(st));
            fonts.push_back(std::move(font));
        }
    }
    return fonts;
}

Result<std::int64_t> insert_collection(Connection& conn, std::string_view name, std::string_view type,
                                       std::optional<std::string_view> rule_json,
                                       std::optional<std::int64_t> parent_id) {
    // collection_fonts treats any type but "smart" as static, so a misspelt type has to be stopped
    // before it is stored.
    if (type != "static" && type != "smart")
        return AppError::message("invalid collection type: " + std::string(type));
    ZELK_TRY(auto st, conn.prepare(
                          "INSERT INTO collections (name, type, rule_json, parent_id, created_at) VALUES (?, ?, ?, ?, ?)"));
    st.bind_text(1, name).bind_text(2, type);
    if (rule_json) st.bind_text(3, *rule_json); else st.bind_null(3);
    if (parent_id) st.bind_int64(4, *parent_id); else st.bind_null(4);
    st.bind_text(5, now_rfc3339());
    ZELK_CHECK(st.exec());
    // This is the last insert on the connection, so it must be read before any other insert runs;
    // the caller's lock keeps other threads from slipping one in.
    return conn.last_insert_rowid();
}

Result<int> insert_collection_font(Connection& conn, std::int64_t collection_id, std::string_view font_id) {
    // OR IGNORE passes over a duplicate membership, but a foreign key failure still comes back as
    // an error.
    ZELK_TRY(auto st, conn.prepare("INSERT OR IGNORE INTO collection_fonts (collection_id, font_id) VALUES (?, ?)"));
    st.bind_int64(1, collection_id).bind_text(2, font_id);
    ZELK_CHECK(st.exec());
    return static_cast<int>(conn.changes());
}

Status rename_collection(Connection& conn, std::int64_t id, std::string_view name) {
    ZELK_TRY(auto st, conn.prepare("UPDATE collections SET name = ? WHERE id = ?"));
    st.bind_text(1, name).bind_int64(2, id);
    return st.exec();
}

Status delete_collection(Connection& conn, std::int64_t id) {
    // One statement is enough only while foreign keys are switched on, which SQLite needs for each
    // connection and prepare_catalog does at opening.
    ZELK_TRY(auto st, conn.prepare("DELETE FROM collections WHERE id = ?"));
    st.bind_int64(1, id);
    return st.exec();
}

Status delete_collection_font(Connection& conn, std::int64_t collection_id, std::string_view font_id) {
    ZELK_TRY(auto st, conn.prepare("DELETE FROM collection_fonts WHERE collection_id = ? AND font_id = ?"));
    st.bind_int64(1, collection_id).bind_text(2, font_id);
    return st.exec();
}

Result<std::vector<FontRecord>> collection_fonts(Connection& conn, const Collection& collection) {
    if (collection.type == "smart") {
        // A smart collection without a rule selects nothing, not the whole catalog.
        if (!collection.rule_json) return std::vector<FontRecord>{};
        return smart_collection_fonts(conn, *collection.rule_json);
    }
    ZELK_TRY(auto ids, collection_font_ids(conn, collection.id));
    return get_fonts_by_ids(conn, ids);
}

}  // namespace zelk::db
