#pragma once
// The characters of valid UTF-8 text with the byte offset each one starts at.
#include <cstdint>
#include <string_view>
#include <vector>

namespace zelk::shaping {

struct CharAt {
    std::uint32_t offset = 0;
    char32_t code_point = 0;
};

// Text that is not valid UTF-8 yields U+FFFD for each byte that starts no sequence.
std::vector<CharAt> utf8_chars(std::string_view text);

// The same characters as two parallel lists, the form the bidi resolver reads.
struct DecodedText {
    std::vector<std::uint32_t> offsets;
    std::vector<char32_t> code_points;
};
DecodedText decode_text(std::string_view text);

}  // namespace zelk::shaping
