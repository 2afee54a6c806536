#pragma once
// Downloads a list of targets into one folder.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/error.h"
#include "commands/marketplace/install_types.h"
#include "security/https_client.h"

namespace zelk::commands::marketplace {

// Creates `dest_dir` (judged by the write-path guard and written only through the descriptor it
// approved), fetches each target in order and writes it under its file name. A failed fetch is a
// debug record and the next target; a failed write stops at once with an io error. Each file
// appears whole or not at all: it is written beside its name and renamed into place.
Result<std::uint64_t> download_files_to_dir(const std::filesystem::path& dest_dir,
                                            const std::vector<DownloadTarget>& targets,
                                            const security::Transport& transport = {});

}  // namespace zelk::commands::marketplace
