/*
 * Checks decode_base64 from two sides. A table of hand-written texts fixes which inputs are
 * accepted and which are refused. A round trip then feeds it the output of a small encoder written
 * here, so the decoder is compared with separate code.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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
        // A null expectation means refusal. `Zh==` carries the values 25 and 33, and the low four
        // bits of 33 are 0001, past the one whole byte; the 32 in `Zg==` leaves them zero.
        if (!c.bytes) {
            EXPECT_FALSE(got) << c.text;
            continue;
        }
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(std::string(got->begin(), got->end()), c.bytes) << c.text;
    }
}

// Every length up to a few groups past the fast path's, with every byte value somewhere.
TEST(DecodeBase64, RoundTripsEveryLengthAndByte) {
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto encode = [&](const std::vector<std::uint8_t>& in) {
        std::string out;
        for (std::size_t i = 0; i < in.size(); i += 3) {
            // Packs up to three bytes into 24 bits, with zeros for missing ones. `fo` gives
            // 0x666F00, whose first six-bit groups 25, 38 and 60 become `Zm8`; the fourth place is
            // a pad.
            std::uint32_t bits = in[i] << 16 | (i + 1 < in.size() ? in[i + 1] << 8 : 0) | (i + 2 < in.size() ? in[i + 2] : 0);
            const std::size_t chars = std::min<std::size_t>(in.size() - i, 3) + 1;  // then pads
            for (std::size_t k = 0; k < 4; ++k) out += k < chars ? kAlphabet[bits >> (18 - 6 * k) & 63] : '=';
        }
        return out;
    };
    for (std::size_t length = 0; length <= 300; ++length) {
        std::vector<std::uint8_t> bytes(length);
        // 167 is odd, so 256 consecutive values of i yield every byte value once; adding the
        // length shifts the pattern from one length to the next.
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 167 + length);
        const std::string text = encode(bytes);
        auto got = decode_base64(text);
        ASSERT_TRUE(got) << length << " " << text;
        EXPECT_EQ(*got, bytes) << length;
    }
}

}  // namespace
}  // namespace zelk::base
