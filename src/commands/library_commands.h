#pragma once
#include "commands/command.h"

namespace zelk::commands {

// Font lists, statistics, deletion and revealing files.
void register_library_commands(Dispatcher& d);

}  // namespace zelk::commands
