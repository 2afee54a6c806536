#include "commands/scan_commands.h"

#include "index/scan.h"

namespace zelk::commands {

void register_scan_commands(Dispatcher& d) {
    d.add("scan_library", [](CommandContext& c) -> Result<Json> {
        ZELK_TRY(auto result, index::scan_library(c.db(), c.app()));
        return index::to_json(result);
    });
}

}  // namespace zelk::commands
