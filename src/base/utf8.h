#pragma once
// UTF-8 as RFC 3629 defines it: no overlongs, no surrogates, nothing above U+10FFFF.
#include <cstddef>
#include <string>
#include <string_view>

namespace zelk::base {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

bool is_valid_utf8(std::string_view text);
// Every invalid sequence becomes one U+FFFD per maximal invalid subpart.
std::string lossy_utf8(std::string_view bytes);
void append_utf8(std::string& out, char32_t code_point);

// The code point of the valid sequence at `at` and its length in bytes; length 0 when the
// sequence is invalid, with `invalid_length` set to its maximal invalid subpart (>= 1).
struct Utf8Step {
    char32_t code_point = 0;
    std::size_t length = 0;
    std::size_t invalid_length = 0;
};
Utf8Step decode_utf8_at(std::string_view text, std::size_t at);

}  // namespace zelk::base
