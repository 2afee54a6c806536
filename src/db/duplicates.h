#pragma once
// Fonts stored more than once: "exact" groups share one file hash, "near" groups agree on
// family, style and vendor after trimming and lower-casing while their hashes differ.
#include <string>
#include <vector>

#include "base/error.h"
#include "db/db.h"
#include "db/font_record.h"

namespace zelk::db {

struct DuplicateGroup {
    std::string key;   // the hash, "family/style", or the longest family name
    std::string kind;  // "exact", "near" or "style"
    std::vector<FontRecord> fonts;
};

// The answer of find_duplicates as JSON text: exact groups by hash, then near groups by
// (family, style, vendor), each compared bytewise; a group's fonts in row order. One pass over
// the table finds the groups, then only their rows are read. Caller holds the lock.
Result<std::string> exact_and_near_groups_text(Connection& conn);

// The answer's JSON text: {"key", "kind", "fonts"} per group, fonts in their front-end form.
std::string duplicate_groups_text(const std::vector<DuplicateGroup>& groups);

}  // namespace zelk::db
