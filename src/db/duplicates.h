#pragma once
// Fonts stored more than once: "exact" groups are one face (file hash and face index) in several
// rows, "near" groups agree on family, style and vendor after trimming and lower-casing while
// their hashes differ. Byte-identical files at two paths are one row, so exact groups are rare.
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file_presence.h"
#include "db/db.h"
#include "db/font_record.h"

namespace zelk::db {

struct DuplicateGroup {
    std::string key;   // the face's id, "family/style", or the longest family name
    std::string kind;  // "exact", "near" or "style"
    std::vector<FontRecord> fonts;
};

// The answer of find_duplicates as JSON text: exact groups by face, then near groups by
// (family, style, vendor), each compared bytewise; a group's fonts in row order. One pass over
// the table finds the groups, then only their rows are read. Caller holds the lock.
Result<std::string> exact_and_near_groups_text(Connection& conn, base::FilePresence* files = nullptr);

// The answer's JSON text: {"key", "kind", "fonts"} per group, fonts in their front-end form.
std::string duplicate_groups_text(const std::vector<DuplicateGroup>& groups, base::FilePresence* files = nullptr);

}  // namespace zelk::db
