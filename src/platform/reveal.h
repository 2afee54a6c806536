#pragma once
// Shows a file or folder in the desktop file manager. Nothing is ever opened or run: the path
// comes from the front end, and a script or executable handed to a default program would run.
#include <string>

#include "base/error.h"

namespace zelk::platform {

// A folder is shown in the file manager; anything else is shown selected in its folder.
// Without a file manager on the session bus, the folder (or the parent folder) is opened with
// the desktop's default folder handler. A failure is a message holding the system's text.
Status reveal_path(const std::string& path);

}  // namespace zelk::platform
