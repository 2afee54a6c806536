#pragma once
#include "commands/command.h"

namespace zelk::commands {

// find_duplicates, find_style_duplicates, keep_duplicate_winner.
void register_duplicate_commands(Dispatcher& d);

}  // namespace zelk::commands
