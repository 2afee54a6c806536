#pragma once
// Collections: static ones list their fonts in `collection_fonts`, smart ones select them by rule.
// Every function runs on a connection whose Db lock the caller holds.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "db/db.h"
#include "db/font_record.h"

namespace zelk::db {

struct Collection {
    std::int64_t id = 0;
    std::string name;
    std::string type;
    std::optional<std::string> rule_json;
    std::optional<std::int64_t> parent_id;
    std::string created_at;
};

// Front-end form: {id, name, type, ruleJson, parentId, createdAt}, absent values as null.
Json collection_to_json(const Collection& c);

// Reads a row selected as id, name, type, rule_json, parent_id, created_at.
Result<Collection> collection_from_row(const Statement& row);

// Roots without a parent id, else the direct children of that collection; by name, ignoring case.
Result<std::vector<Collection>> list_collections(Connection& conn, std::optional<std::int64_t> parent_id);
// FontNotFound "collection {id}" when there is no such collection.
Result<Collection> get_collection(Connection& conn, std::int64_t id);
Result<std::vector<std::string>> collection_font_ids(Connection& conn, std::int64_t collection_id);
// The catalog records of the ids that have one; a repeated id yields one record. Any number of ids.
Result<std::vector<FontRecord>> get_fonts_by_ids(Connection& conn, std::span<const std::string> ids);

// Refuses a type other than "static" or "smart"; opens no transaction of its own.
Result<std::int64_t> insert_collection(Connection& conn, std::string_view name, std::string_view type,
                                       std::optional<std::string_view> rule_json,
                                       std::optional<std::int64_t> parent_id);
// Rows inserted: 1, or 0 when the font is a member already.
Result<int> insert_collection_font(Connection& conn, std::int64_t collection_id, std::string_view font_id);
// No row of that id (or membership) is no failure.
Status rename_collection(Connection& conn, std::int64_t id, std::string_view name);
// The cascades remove the whole subtree and every membership row in it.
Status delete_collection(Connection& conn, std::int64_t id);
Status delete_collection_font(Connection& conn, std::int64_t collection_id, std::string_view font_id);

// The fonts a collection holds now: a smart one through its rule (none without one), any other
// type through its membership rows.
Result<std::vector<FontRecord>> collection_fonts(Connection& conn, const Collection& collection);

}  // namespace zelk::db
