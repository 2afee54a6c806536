#pragma once
// Read queries shared by many commands: the filtered, paged font list, per-family counts and
// the registered source folders. All take a locked connection.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/file_presence.h"
#include "base/json.h"
#include "db/db.h"
#include "db/font_record.h"

namespace zelk::db {

struct FontFilter {
    std::optional<std::string> query;  // as font_search.h matches it
    std::optional<FontCategory> category;
    std::optional<std::string> family;  // exact, case-sensitive
    std::optional<std::string> license_type;
    std::int64_t limit = 500;
    std::int64_t offset = 0;
};

// Records ordered by family, then style, both NOCASE (the order idx_fonts_list_order keeps, so
// a page is read without sorting the table); limit and offset are used as given.
Result<std::vector<FontRecord>> query_fonts(Connection& conn, const FontFilter& filter);
// The same rows as the JSON array the front end receives, each row written as it is read.
Result<std::string> query_fonts_json(Connection& conn, const FontFilter& filter, base::FilePresence* files = nullptr);

// (family name, face count), families sorted NOCASE; grouping is exact.
Result<std::vector<std::pair<std::string, std::int64_t>>> family_counts(Connection& conn);

struct Source {
    std::int64_t id = 0;
    std::string path;
    bool recursive = true;
    std::string added_at;
    bool operator==(const Source&) const = default;
};

// Oldest registration first.
Result<std::vector<Source>> list_sources(Connection& conn);
// {"id", "path", "recursive", "added_at"}: the last key keeps its underscore.
Json to_json(const Source& source);

}  // namespace zelk::db
