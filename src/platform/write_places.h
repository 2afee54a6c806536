#pragma once
// This system's folders that the write-path guard keeps user-chosen writes out of.
#include "security/write_guard.h"

namespace zelk::platform {

// /lib, /lib32, /lib64, /libx32 and /dev; the autostart folder ($XDG_CONFIG_HOME/autostart, else
// ~/.config/autostart); $WINDIR when it is set.
security::WritePlaces write_places();

}  // namespace zelk::platform
