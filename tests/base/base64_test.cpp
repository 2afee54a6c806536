#include "base/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace zelk::base {
namespace {

TEST(DecodeBase64, ReadsPaddedTextStrictly) {
    struct {
        const char* text;
        const char* bytes;  // nullptr: refused
    } const cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYmFy", "foobar"},
        {"Pz8/", "???"},
        {"Pj4+", ">>>"},
        {"Zg", nullptr},       // pad missing
        {"Zg=", nullptr},
        {"Zh==", nullptr},     // stray bits after the last byte
        {"Zm9v\n", nullptr},
        {"Zm-v", nullptr},     // URL alphabet
        {"Z===", nullptr},
        {"Zg==Zg==", nullptr}, // pad inside
        {"====", nullptr},
    };
    for (const auto& c : cases) {
        auto got = decode_base64(c.text);
        if (!c.bytes) {
            EXPECT_FALSE(got) << c.text;
            continue;
        }
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(std::string(got->begin(), got->end()), c.bytes) << c.text;
    }
}

}  // namespace
}  // namespace zelk::base
