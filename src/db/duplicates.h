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

// Exact groups first, then near groups, in the order SQLite groups them. Caller holds the lock.
Result<std::vector<DuplicateGroup>> find_exact_and_near_groups(Connection& conn);

// The answer's JSON text: {"key", "kind", "fonts"} per group, fonts in their front-end form.
std::string duplicate_groups_text(const std::vector<DuplicateGroup>& groups);

}  // namespace zelk::db
