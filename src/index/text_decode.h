#pragma once
// Text decoding for font data: UTF-16BE and Mac Roman name strings and the
// Unicode White_Space property.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zelk::index {

// An unpaired surrogate becomes U+FFFD; an odd trailing byte is dropped.
std::string utf16be_to_utf8(std::span<const std::uint8_t> bytes);
std::string mac_roman_to_utf8(std::span<const std::uint8_t> bytes);

// Both ends of valid UTF-8 text, by the White_Space property.
std::string_view trim_unicode_white_space(std::string_view text);
std::string_view trim_unicode_white_space_end(std::string_view text);

}  // namespace zelk::index
