#include "base/utf8.h"

#include <gtest/gtest.h>

namespace zelk::base {
namespace {

TEST(Utf8, ValidityAndLossyReading) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string lossy;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {std::string("a\0b", 3), true, std::string("a\0b", 3)},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFF" "b", false, "a" + r + "b"},
        {"\xC3\xA9", true, "\xC3\xA9"},
        {"\xC3", false, r},                          // truncated two-byte sequence
        {"\xE2\x82", false, r},                      // truncated three-byte sequence: one replacement
        {"\xC0\xAF", false, r + r},                  // overlong form
        {"\xC0\x80", false, r + r},                  // overlong NUL
        {"\xED\xA0\x80", false, r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", false, r + r + r + r},  // above U+10FFFF
        {"\x80x", false, r + "x"},                   // stray continuation byte
        // long runs, read eight bytes at a time, around and across multi-byte sequences
        {"0123456789abcdef\xC3\xA9", true, "0123456789abcdef\xC3\xA9"},
        {"0123456\xC3\xA9" "9abcdefgh", true, "0123456\xC3\xA9" "9abcdefgh"},
        {"01234567\xFF" "9abcdefgh", false, "01234567" + r + "9abcdefgh"},
        {"0123456789abcde\xE2\x82", false, "0123456789abcde" + r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(lossy_utf8(c.bytes), c.lossy) << c.bytes;
    }
}

}  // namespace
}  // namespace zelk::base
