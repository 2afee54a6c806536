#pragma once
// Files outside the catalog are replaced whole or not at all: a fresh temporary file in the same
// folder, filled, flushed, then renamed over the target relative to the folder's descriptor.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/temp_prefix.h"

namespace zelk::platform {

using base::kTempPrefix;

// Writes the new content into the open temporary file `fd`.
using FileFiller = std::function<std::error_code(int fd)>;

// Replaces the entry `name` of the open folder `dir`: a temporary file of the product's prefix is
// created there (never through a link, never an existing one), filled, flushed, given the mode of
// the file it replaces (else `mode` under the umask), and renamed over `name` relative to `dir`. A
// link found at `name` is replaced, not followed. On failure `name` is as it was and the temporary
// file is gone. `name` is one path component.
std::error_code replace_file_at(int dir, std::string_view name, const FileFiller& fill, mode_t mode = 0644);
std::error_code replace_file_at(int dir, std::string_view name, std::string_view content);

// The same, filled with the bytes of `source`, read through its own descriptor.
std::error_code copy_file_at(int dir, std::string_view name, const std::filesystem::path& source);

// replace_file_at in `path`'s folder. On failure `path` keeps its old content.
std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view content);

// Writes `content` to a new file readable by its owner only, whole or not at all; `path` is
// never replaced and a link found there is never followed (file_exists when anything is there).
std::error_code create_private_file(const std::filesystem::path& path, std::string_view content);

// Creates `path` or replaces its content in place, through whatever `path` names. Only for
// preparing test fixtures: the product's own files go through replace_file_at.
std::error_code write_whole_file(const std::filesystem::path& path, std::string_view content);

// The whole file; `ec` is set when it cannot be read (no_such_file_or_directory when missing).
std::string read_whole_file(const std::filesystem::path& path, std::error_code& ec);

// Removes, from `folder` only (not below it), temporary files of this product older than `age`:
// its prefix, and the names earlier versions used. Answers how many were removed.
std::size_t remove_stale_temp_files(const std::filesystem::path& folder, std::chrono::seconds age);

}  // namespace zelk::platform
