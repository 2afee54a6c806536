#pragma once
// The vault: the program's own font folder inside the application-data folder.
#include <filesystem>
#include <string>

#include "base/error.h"
#include "platform/app_handle.h"

namespace zelk::index {

namespace fs = std::filesystem;

// The vault folder, created with any missing parents.
Result<fs::path> vault_folder(const platform::AppHandle& app);
// The same as text (invalid UTF-8 replaced by U+FFFD).
Result<std::string> vault_dir(const platform::AppHandle& app);

// Puts a copy of `source`, whose content must have the digest `sha256`, into `vault` under
// `file_name`. A file of that name that holds the same font is the answer as it is; one that
// holds another font is left alone and the copy takes the next free "Name (N).ext". The copy is
// written to a temporary file and renamed, so the vault never shows a partial font.
Result<fs::path> copy_font_into_vault(const fs::path& vault, const fs::path& source, const std::string& file_name,
                                      const std::string& sha256);

}  // namespace zelk::index
