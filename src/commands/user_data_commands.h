#pragma once
#include "commands/command.h"

namespace zelk::commands {

// Favourites, sample texts and the recently viewed list.
void register_user_data_commands(Dispatcher& d);

}  // namespace zelk::commands
