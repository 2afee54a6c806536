#pragma once
// What a closing main window does to the fonts this run activated.
#include "activation/registry.h"

namespace zelk::activation {

// Unloads every process and temporary font of the registry and empties it. Permanent fonts
// stay loaded and registered; the catalog is not touched, so temporary fonts come back at the
// next start. Nothing happens without a registry (none was registered). The close itself goes on.
void deactivate_on_close_requested(Registry* registry);

}  // namespace zelk::activation
