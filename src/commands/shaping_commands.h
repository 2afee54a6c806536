#pragma once
#include "commands/command.h"

namespace zelk::commands {

// shape_text, check_font_health
void register_shaping_commands(Dispatcher& d);

}  // namespace zelk::commands
