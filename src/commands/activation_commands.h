#pragma once
// Activating catalog fonts for other programs, withdrawing them and asking what is active.
#include "commands/command.h"

namespace zelk::commands {

void register_activation_commands(Dispatcher& d);

}  // namespace zelk::commands
