#include "index/text_decode.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelk::index {
namespace {

std::string u16(std::initializer_list<std::uint16_t> units) {
    std::vector<std::uint8_t> bytes;
    for (auto u : units) {
        bytes.push_back(u >> 8);
        bytes.push_back(u & 0xFF);
    }
    return utf16be_to_utf8(bytes);
}

TEST(TextDecode, Utf16) {
    EXPECT_EQ(u16({'A', 0xE9}), "A\xC3\xA9");
    EXPECT_EQ(u16({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(u16({0xD83D, 'x'}), "\xEF\xBF\xBDx");
    EXPECT_EQ(u16({0xDE00}), "\xEF\xBF\xBD");
    std::vector<std::uint8_t> odd = {0, 'a', 0};
    EXPECT_EQ(utf16be_to_utf8(odd), "a");
}

TEST(TextDecode, MacRoman) {
    std::vector<std::uint8_t> bytes = {'A', 0x80, 0xDB, 0xF0, 0xFF};
    EXPECT_EQ(mac_roman_to_utf8(bytes), "A\xC3\x84\xE2\x82\xAC\xEF\xA3\xBF\xCB\x87");
}

}  // namespace
}  // namespace zelk::index
