#include "platform/write_places.h"

#include "platform/paths.h"

namespace zelk::platform {

security::WritePlaces write_places() {
    security::WritePlaces places;
    places.system_folders = {"/lib", "/lib32", "/lib64", "/libx32", "/dev"};
    if (auto config = user_config_home(); !config.empty()) places.startup_folder = config / "autostart";
    places.windows_folder = windows_dir();
    return places;
}

}  // namespace zelk::platform
