#pragma once
// The settings table: text keys with text values, opaque to the store. Keys are case-sensitive.
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "db/db.h"

namespace zelk::db {

// nullopt when the key has no row; the empty text is a value like any other.
Result<std::optional<std::string>> get_setting(Connection& conn, std::string_view key);
// Inserts the key or replaces its value.
Status set_setting(Connection& conn, std::string_view key, std::string_view value);

}  // namespace zelk::db
