#pragma once
// Base64 text (RFC 4648 section 4, padded) read strictly: any other character, a missing pad or
// stray bits after the last byte make it invalid.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zelk::base {

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace zelk::base
