#pragma once
// Temporary files an interrupted run left (a kill, a power cut) are removed at the next start.
#include <filesystem>
#include <vector>

#include "commands/app_state.h"

namespace zelk::app {

// Removes the product's temporary files older than a day from the folders a catalog writes files
// into: the data folder and its vault, the configuration folder, the sync folder when the guard
// still approves it, and `more`. Files younger than a day may belong to another running process.
void sweep_stale_temp_files(commands::AppState& state, const std::vector<std::filesystem::path>& more = {});

// The folders the desktop program writes beside those: the font folders activation writes and
// the folder of the program (staged updates).
std::vector<std::filesystem::path> desktop_write_folders();

}  // namespace zelk::app
