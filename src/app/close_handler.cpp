#include "app/close_handler.h"

namespace zelk::app {

void deactivate_on_close_requested(AppState& state) {
    // The activation module fills in the unloading once it registers its registry here.
    if (!state.registry) return;
}

}  // namespace zelk::app
