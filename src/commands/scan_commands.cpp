#include "commands/scan_commands.h"

#include "commands/source_grants.h"
#include "index/scan.h"

namespace zelk::commands {

void register_scan_commands(Dispatcher& d) {
    d.add("scan_library", [](CommandContext& c) -> Result<Json> {
        // A rescan is where the user expects a folder added elsewhere to show.
        if (auto& scope = c.app().asset_scope) refresh_source_grants(c.db(), *scope);
        ZELK_TRY(auto result, index::scan_library(c.db(), c.app()));
        return index::to_json(result);
    });
}

}  // namespace zelk::commands
