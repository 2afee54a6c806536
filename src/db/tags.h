#pragma once
// Tags: free labels with an optional colour, linked to font ids. Every function runs on a
// connection whose Db lock the caller holds.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "db/db.h"

namespace zelk::db {

struct Tag {
    std::int64_t id = 0;
    std::string name;
    std::string color;  // "" when the tag has none
};

// Front-end form: {id, name, color}.
Json tag_to_json(const Tag& t);

// Reads a row selected as id, name, color.
Result<Tag> tag_from_row(const Statement& row);

// Every tag, by name ignoring ASCII case.
Result<std::vector<Tag>> list_tags(Connection& conn);
// The tags linked to a font id, by name ignoring ASCII case.
Result<std::vector<Tag>> list_tags_for_font(Connection& conn, std::string_view font_id);

// The id of the tag with exactly this name, created when missing; an existing tag keeps its colour.
Result<std::int64_t> ensure_tag(Connection& conn, std::string_view name, std::optional<std::string_view> color);
Status delete_tag(Connection& conn, std::int64_t id);

// A link that exists already stays unchanged; an unknown tag id fails on the foreign key.
Status insert_font_tag(Connection& conn, std::int64_t tag_id, std::string_view font_id);
Status remove_font_tag(Connection& conn, std::int64_t tag_id, std::string_view font_id);

// One transaction for the whole list; the first failure rolls all of it back. The count is the
// number of links actually added or removed.
Result<std::int64_t> apply_tag_to_fonts(Connection& conn, std::int64_t tag_id, std::span<const std::string> font_ids);
Result<std::int64_t> remove_tag_from_fonts(Connection& conn, std::int64_t tag_id,
                                           std::span<const std::string> font_ids);

}  // namespace zelk::db
