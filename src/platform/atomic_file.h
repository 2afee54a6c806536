#pragma once
// Small files that readers must never see half written.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zelk::platform {

// Writes `content` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`. On failure `path` keeps its old content and the temporary file is gone.
std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view content);

// Writes `content` to a new file readable by its owner only, whole or not at all; `path` is
// never replaced (file_exists when it is there).
std::error_code create_private_file(const std::filesystem::path& path, std::string_view content);

// Creates `path` or replaces its content in place, through whatever `path` names.
std::error_code write_whole_file(const std::filesystem::path& path, std::string_view content);

// The whole file; `ec` is set when it cannot be read (no_such_file_or_directory when missing).
std::string read_whole_file(const std::filesystem::path& path, std::error_code& ec);

}  // namespace zelk::platform
