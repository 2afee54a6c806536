#pragma once
// What happens when window "main" is asked to close.
#include "app/state.h"

namespace zelk::app {

// Unloads the fonts this run activated, except permanent ones; the close then goes ahead.
// Does nothing while no activation registry is registered.
void deactivate_on_close_requested(AppState& state);

}  // namespace zelk::app
