#pragma once
// Activating catalog fonts for other programs, withdrawing them and asking what is active.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "activation/scope.h"
#include "commands/command.h"

namespace zelk::commands {

// Loads each (id, path) in order: a font that fails is logged and skipped, the loaded ones of a
// lasting scope are recorded in one transaction, the tray is refreshed. Answers how many loaded.
// Call with neither the catalog lock nor the registry lock held.
Result<std::uint64_t> activate_font_paths(CommandContext& c,
                                          const std::vector<std::pair<std::string, std::string>>& fonts,
                                          activation::ActivationScope scope);

// Unloads every activation of `ids`: this run's, whatever their scope, and the permanent ones
// of earlier runs (link and registration). Their rows stay; the caller deletes them. A font
// that fails to unload is logged. Answers how many were unloaded. Call with neither lock held.
Result<std::uint64_t> unload_activations(CommandContext& c, const std::vector<std::string>& ids);

void register_activation_commands(Dispatcher& d);

}  // namespace zelk::commands
