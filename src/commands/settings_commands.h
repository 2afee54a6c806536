#pragma once
#include "commands/command.h"

namespace zelk::commands {

// get_setting and set_setting over the catalog's settings table.
void register_settings_commands(Dispatcher& d);

}  // namespace zelk::commands
