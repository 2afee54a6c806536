/*
 * Turns the catalog's source rows into asset scope grants and hands them to the scope after the
 * catalog guard is gone.
 */
#include "commands/source_grants.h"

#include "db/db.h"
#include "db/queries.h"

namespace zelk::commands {

std::optional<std::vector<platform::AssetScope::Grant>> catalog_source_grants(db::Db& db) {
    auto guard = db.conn();
    auto sources = db::list_sources(*guard);
    if (!sources.ok()) return std::nullopt;
    std::vector<platform::AssetScope::Grant> grants;
    grants.reserve(sources.value().size());
    for (const auto& s : sources.value()) grants.push_back({s.path, s.recursive, false});
    return grants;
}

void refresh_source_grants(db::Db& db, platform::AssetScope& scope) {
    // An empty catalog still gives a list, which is passed on; only nullopt skips the update.
    if (auto grants = catalog_source_grants(db)) scope.set_sources(*grants);
}

}  // namespace zelk::commands
