#pragma once
// The body of one thread of a batch install.
#include <filesystem>

#include "commands/marketplace/install_types.h"
#include "security/https_client.h"

namespace zelk::commands::marketplace {

// Resolves and downloads one item into `dest_dir` and appends its one result to `results`.
void install_batch_item(const BatchInstallItem& item, const std::filesystem::path& dest_dir, BatchResults& results,
                        const security::Transport& transport = {});

}  // namespace zelk::commands::marketplace
