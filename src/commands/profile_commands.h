#pragma once
// Activation profiles: listing, saving and deleting them, and switching the active set to one.
#include "commands/command.h"

namespace zelk::commands {

void register_profile_commands(Dispatcher& d);

}  // namespace zelk::commands
