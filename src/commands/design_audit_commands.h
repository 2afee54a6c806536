#pragma once
#include "commands/command.h"

namespace zelk::commands {

// scan_figma_fonts.
void register_design_audit_commands(Dispatcher& d);

}  // namespace zelk::commands
