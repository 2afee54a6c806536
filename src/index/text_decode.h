#pragma once
// Text decoding for font data: UTF-16BE and Mac Roman name strings.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zelk::index {

// An unpaired surrogate becomes U+FFFD; an odd trailing byte is dropped.
std::string utf16be_to_utf8(std::span<const std::uint8_t> bytes);
std::string mac_roman_to_utf8(std::span<const std::uint8_t> bytes);

}  // namespace zelk::index
