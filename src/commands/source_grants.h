#pragma once
// The asset scope's source folders, read from the catalog so that a source added or removed by
// any process (the command line, a sync, another window) reaches the window's scope.
#include <optional>
#include <vector>

#include "platform/asset_scope.h"

namespace zelk::db {
class Db;
}

namespace zelk::commands {

// nullopt when the catalog cannot be read.
std::optional<std::vector<platform::AssetScope::Grant>> catalog_source_grants(db::Db& db);
// Makes the scope's source grants the catalog's current sources; a failed read keeps the old ones.
void refresh_source_grants(db::Db& db, platform::AssetScope& scope);

}  // namespace zelk::commands
