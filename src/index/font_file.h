#pragma once
// What one font file contributes to every face record: its digest and container format.
#include <string>
#include <string_view>

#include "db/font_record.h"
#include "index/byte_reader.h"

namespace zelk::index {

// Lower-case hexadecimal SHA-256 of all the bytes.
std::string sha256_hex(Bytes bytes);
// By signature (ttcf, wOFF, wOF2) first, then by the extension of the path's last component.
db::FontFormat detect_format(Bytes bytes, std::string_view path);

}  // namespace zelk::index
