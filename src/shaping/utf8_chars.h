#pragma once
// The characters of UTF-8 text with the byte offset each one starts at.
#include <cstdint>
#include <string_view>
#include <vector>

namespace zelk::shaping {

// Two parallel lists, the form the bidi resolver reads. Text that is not valid UTF-8 yields
// U+FFFD for each byte that starts no sequence.
struct DecodedText {
    std::vector<std::uint32_t> offsets;
    std::vector<char32_t> code_points;
};
DecodedText decode_text(std::string_view text);

}  // namespace zelk::shaping
