#pragma once
// Entering a fresh activation into the registry.
#include <string>

#include "activation/registry.h"
#include "base/error.h"

namespace zelk::activation {

// Registers `font` under its own scope. An entry it replaces under another scope is unloaded,
// so no earlier load (a permanent registration above all) is left out of the app's reach; that
// unload's failure is returned, the new entry stays registered either way.
Status register_activation(Registry& registry, const std::string& font_id, ActiveFont font);

}  // namespace zelk::activation
