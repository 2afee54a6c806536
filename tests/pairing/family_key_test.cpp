#include "pairing/family_key.h"

#include <gtest/gtest.h>

namespace zelk::pairing {
namespace {

TEST(NormalizeFamily, LowersAsciiAndDropsWhiteSpace) {
    struct Case {
        const char* in;
        const char* key;
    };
    const Case cases[] = {
        {"Merriweather Sans", "merriweathersans"},
        {"  Open   Sans ", "opensans"},
        {"OpenSans", "opensans"},
        {"Open\xC2\xA0Sans", "opensans"},              // no-break space
        {"Open\xE3\x80\x80Sans", "opensans"},          // ideographic space
        {"A\tB\nC\rD\x0B" "E\x0C" "F\xC2\x85G", "abcdefg"},
        {"A\xE2\x80\xAF" "B\xE2\x81\x9F" "C\xE2\x80\xA8" "D", "abcd"},
        {"A\xE2\x80\x8B" "B", "a\xE2\x80\x8B" "b"},   // zero-width space is no White_Space
        {"   ", ""},
        {"\xC2\xA0\xE3\x80\x80", ""},
        {"", ""},
        {"\xC3\x89" "cole \xC3\x89", "\xC3\x89" "cole\xC3\x89"},  // É kept: only A-Z are lowered
        {"\xC3\x9F" "S", "\xC3\x9F" "s"},
        {"Bad\xFF Name", "bad\xFFname"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_family(c.in), c.key) << c.in;
}

}  // namespace
}  // namespace zelk::pairing
