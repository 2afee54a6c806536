/*
 * Registers one command, which hands its required path and the database to the design font scan.
 */
#include "commands/design_audit_commands.h"

#include "index/design_audit.h"

namespace zelk::commands {

void register_design_audit_commands(Dispatcher& d) {
    d.add("scan_figma_fonts", [](CommandContext& c) {
        auto path = c.arg<std::string>("path");
        return index::scan_design_fonts(c.db(), path);
    });
}

}  // namespace zelk::commands
