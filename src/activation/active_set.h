#pragma once
// What counts as active: every font this process loaded plus every font with an activation
// row, each once, loaded ones first. Shared by the activation commands and the tray menu.
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "db/activation_rows.h"
#include "db/db.h"
#include "db/font_record.h"

namespace zelk::activation {

class Registry;

struct ActiveFontDetail {
    std::string id;
    std::string label;
};
Json to_json(const ActiveFontDetail& detail);

// Registry ids in their own order, then the row ids not among them, in row order.
std::vector<std::string> merge_active_set(std::vector<std::string> registry_ids,
                                          const std::vector<db::ActivationRow>& rows);
// "Family · Style", or the family alone when the style is empty.
std::string display_label(const db::FontRecord& font);

// Both take the registry's snapshot before they lock the catalog, never holding both locks.
Result<std::vector<std::string>> active_set(db::Db& db, const Registry& registry);
// One detail per id of the active set; an id no longer in the catalog is its own label.
Result<std::vector<ActiveFontDetail>> active_font_details(db::Db& db, const Registry& registry);

}  // namespace zelk::activation
