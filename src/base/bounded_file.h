#pragma once
// Reading a file that comes from outside the catalog: it must be a regular file (a FIFO, a device
// or a link to one is refused without waiting on it) and no larger than a cap the caller names,
// so a hostile or mistaken file costs an error text, not memory or a stuck thread.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace zelk::base {

// The whole file. Io errors name the path: cannot open or read, not a regular file, larger than
// `max_bytes` (also when it grows past that while being read).
Result<std::string> read_bounded_file(const std::filesystem::path& path, std::uintmax_t max_bytes);

// The same, with none for a file that does not exist.
Result<std::optional<std::string>> read_bounded_file_if_present(const std::filesystem::path& path,
                                                                std::uintmax_t max_bytes);

}  // namespace zelk::base
