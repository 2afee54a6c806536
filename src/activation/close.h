#pragma once
// What a closing main window does to the fonts this run activated.
namespace zelk::app {
struct AppState;
}

namespace zelk::activation {

// Unloads every process and temporary font of the registry and empties it. Permanent fonts
// stay loaded and registered; the catalog is not touched, so temporary fonts come back at the
// next start. Nothing happens when no registry is registered. The close itself goes on.
void deactivate_on_close_requested(app::AppState& state);

}  // namespace zelk::activation
