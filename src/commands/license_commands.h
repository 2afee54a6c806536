#pragma once
#include "commands/command.h"

namespace zelk::commands {

// set_font_license, list_license_types
void register_license_commands(Dispatcher& d);

}  // namespace zelk::commands
