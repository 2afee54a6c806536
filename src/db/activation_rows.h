#pragma once
// The rows of `activation_state`, which remember temporary and permanent activations across
// runs. All take a connection whose lock the caller holds.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "db/db.h"

namespace zelk::db {

struct ActivationRow {
    std::string font_id;
    std::string scope;
    std::string activated_at;
    bool operator==(const ActivationRow&) const = default;
};

// Inserts or replaces the id's row with the scope's text and the current time, written with the
// offset +00:00. Rows read back as text, so rows written earlier with a trailing Z still load.
Status record_activation(Connection& conn, std::string_view font_id, std::string_view scope);
// Every row in the table's natural order; the first unreadable row fails the call.
Result<std::vector<ActivationRow>> load_activation_rows(Connection& conn);
// Deletes the id's row; no row is no failure.
Status delete_activation(Connection& conn, std::string_view font_id);
// Deletes the temporary rows, and the permanent ones too when asked.
Status delete_activations(Connection& conn, bool include_permanent);

}  // namespace zelk::db
