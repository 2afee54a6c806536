#pragma once
#include "commands/command.h"

namespace zelk::commands {

// import_cooccurrence_csv
void register_pairing_commands(Dispatcher& d);

}  // namespace zelk::commands
