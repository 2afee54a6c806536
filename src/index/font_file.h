#pragma once
// What one font file contributes to every face record: its digest and container format.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

#include "db/font_record.h"
#include "index/byte_reader.h"

namespace zelk::index {

// The whole file in memory; an io error when it cannot be opened or read.
Result<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path);
// By signature (ttcf, wOFF, wOF2) first, then by the extension of the path's last component.
db::FontFormat detect_format(Bytes bytes, std::string_view path);

}  // namespace zelk::index
