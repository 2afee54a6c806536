#pragma once
// Permanent activations of earlier runs: loaded at login, not by this run, so the registry does
// not hold them; only their rows know them. Deactivating must reach them through the rows.
#include <functional>
#include <string>
#include <vector>

#include "activation/engine.h"
#include "db/db.h"

namespace zelk::activation {

// The permanent rows that `wanted` selects, as fonts to unload; fonts no longer in the catalog
// drop out. Takes the catalog lock for its own reads only.
Result<std::vector<ActiveFont>> earlier_permanent_fonts(db::Db& db,
                                                        const std::function<bool(const std::string&)>& wanted);
// Removes their links and registrations (permanent uninstalls never fail); how many.
size_t unload_earlier_permanent(const std::vector<ActiveFont>& fonts);

}  // namespace zelk::activation
