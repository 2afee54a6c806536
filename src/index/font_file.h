#pragma once
// What one font file contributes to every face record: its digest and container format.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/error.h"

#include "db/font_record.h"
#include "index/byte_reader.h"

namespace zelk::index {

// The whole file in memory; an io error when it cannot be opened or read.
Result<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path);
// Lower-case hexadecimal SHA-256 of all the bytes.
std::string sha256_hex(Bytes bytes);
// By signature (ttcf, wOFF, wOF2) first, then by the extension of the path's last component.
db::FontFormat detect_format(Bytes bytes, std::string_view path);

}  // namespace zelk::index
