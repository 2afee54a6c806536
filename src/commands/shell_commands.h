/*
 * Declares the shell commands' registration and the fixed reply to ping.
 */
#pragma once
#include "commands/command.h"

namespace zelk::commands {

inline constexpr const char* kPingReply = "zelk-live-ok";

void register_shell_commands(Dispatcher& d);

}  // namespace zelk::commands
