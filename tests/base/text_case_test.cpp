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

}  // namespace
}  // namespace zelk::base
