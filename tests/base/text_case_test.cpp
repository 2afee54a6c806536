#include "base/text_case.h"

#include <gtest/gtest.h>

namespace zelk::base {
namespace {

TEST(ToLowerFull, Cases) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"Inter Display-Bold", "inter display-bold"},
        {"\xc3\x89" "COLE", "\xc3\xa9" "cole"},                  // É
        {"STRA\xe1\xba\x9e" "E", "stra\xc3\x9f" "e"},             // capital sharp s
        {"\xc4\xb0", "i\xcc\x87"},                                // dotted capital I grows to two characters
        {"\xce\x9f\xce\xa3", "\xce\xbf\xcf\x82"},                 // final sigma
        {"ab\xff", "ab\xef\xbf\xbd"},                             // invalid byte
    };
    for (const auto& c : cases) EXPECT_EQ(to_lower_full(c.in), c.out) << c.in;
}

TEST(UpperFull, OneCharacter) {
    struct Case {
        char32_t in;
        const char* out;
    };
    const Case cases[] = {
        {U'a', "A"},
        {U'A', "A"},
        {U'1', "1"},
        {U'-', "-"},
        {0xDF, "SS"},                      // sharp s grows to two letters
        {0xE9, "\xc3\x89"},                // é
        {0x149, "\xca\xbc" "N"},            // n preceded by apostrophe
        {0x1C6, "\xc7\x84"},               // dž: the capital digraph, not the title-case one
        {0x131, "I"},                      // dotless i, the same in every locale here
        {0x4E00, "\xe4\xb8\x80"},           // no case
    };
    for (const auto& c : cases) EXPECT_EQ(upper_full(c.in), c.out) << static_cast<std::uint32_t>(c.in);
}

TEST(UnicodeWhiteSpace, PropertyAndTrim) {
    for (char32_t c : std::u32string_view(U"\t\r \u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000"))
        EXPECT_TRUE(is_unicode_white_space(c)) << static_cast<std::uint32_t>(c);
    for (char32_t c : std::u32string_view(U"\b\x0E\x1F\u200B\uFEFF\u180Ex"))
        EXPECT_FALSE(is_unicode_white_space(c)) << static_cast<std::uint32_t>(c);

    EXPECT_EQ(trim_unicode_white_space(" \t\xE3\x80\x80 x y\xC2\xA0\n"), "x y");
    EXPECT_EQ(trim_unicode_white_space_end(std::string(" AB\0", 4)), std::string(" AB\0", 4));
    EXPECT_EQ(trim_unicode_white_space_end("AB  "), "AB");
    EXPECT_EQ(trim_unicode_white_space("   "), "");
    EXPECT_EQ(trim_unicode_white_space("\xA0x\xC2"), "\xA0x\xC2") << "invalid bytes are not white space";
}

}  // namespace
}  // namespace zelk::base
