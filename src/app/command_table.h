#pragma once
#include "commands/command.h"

namespace zelk::app {

// Every command the native side answers; the window and zelk-cli route through the same table.
commands::Dispatcher build_dispatcher();

}  // namespace zelk::app
