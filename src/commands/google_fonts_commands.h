#pragma once
#include "commands/command.h"

namespace zelk::commands {

// list_google_fonts
void register_google_fonts_commands(Dispatcher& d);

}  // namespace zelk::commands
