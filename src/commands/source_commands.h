/*
 * Declares the function that adds the font source commands to a dispatcher.
 */
#pragma once
#include "commands/command.h"

namespace zelk::commands {

void register_source_commands(Dispatcher& d);

}  // namespace zelk::commands
