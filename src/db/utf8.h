#pragma once
// UTF-8 checks for catalog texts: stored texts must be valid, blobs of names are read lossily.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zelk::db {

bool is_valid_utf8(std::string_view text);
// Every invalid sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace zelk::db
