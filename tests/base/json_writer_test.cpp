/*
 * Compares the text JsonWriter produces with the library's dump for strings and floats, and with a
 * literal for one nested document. The writer appends to the string given to it, so that string is
 * read directly afterwards. Also covered are the repair of invalid UTF-8 and reserve_json_text,
 * which must provide capacity without touching the content.
 */
#include "base/json_writer.h"

#include <cmath>

#include <gtest/gtest.h>

#include "base/json.h"

namespace zelk::base {
namespace {

TEST(JsonWriter, WritesWhatDumpWrites) {
    const std::string texts[] = {"", "plain", "q\"b\\s/", "\b\f\n\r\t", std::string("\0\x01\x1f\x7f", 4),
                                 "caf\xC3\xA9 \xF0\x9F\x98\x80"};
    const float floats[] = {0.0f,  -0.0f,  0.1f,     400.0f,   1e-7f, 1e-5f, 123456789.0f, 3.4028235e38f,
                            1e21f, 1e-45f, -0.2333f, 16777216.0f, NAN, INFINITY};
    for (const auto& t : texts) {
        std::string out;
        JsonWriter(out).string(t);
        EXPECT_EQ(out, Json(t).dump()) << t;
    }
    for (float f : floats) {
        std::string out;
        JsonWriter(out).f32(f);
        EXPECT_EQ(out, base::json_f32(f).dump()) << f;
    }
    std::string out;
    JsonWriter w(out);
    w.begin_object().key("a").begin_array().u64(1).u64(18446744073709551615ull).boolean(false).null();
    w.i64(-9223372036854775807 - 1).i64(-7).i64(0).i64(42).end_array();
    w.key("b").begin_object().end_object().key("c").begin_array().end_array().key("d").raw(R"({"x":[2]})");
    w.end_object();
    EXPECT_EQ(out, R"({"a":[1,18446744073709551615,false,null,-9223372036854775808,-7,0,42],"b":{},"c":[],"d":{"x":[2]}})");
}

TEST(JsonWriter, InvalidUtf8IsReplaced) {
    std::string out;
    JsonWriter(out).string("a\xFF" "b");
    // The bad byte becomes U+FFFD, EF BF BD in UTF-8, and the letters around it stay.
    EXPECT_EQ(out, "\"a\xEF\xBF\xBD" "b\"");
}

TEST(JsonWriter, ReservedRoomKeepsTheText) {
    for (std::size_t bytes : {std::size_t{0}, std::size_t{100}, std::size_t{64} << 20}) {
        std::string out = "[1,";
        reserve_json_text(out, bytes);
        EXPECT_GE(out.capacity(), bytes);
        EXPECT_EQ(out, "[1,");
        out.append(bytes, 'x');
        // The 3 is the length of `[1,`, which was there before.
        EXPECT_EQ(out.size(), bytes + 3);
    }
}

}  // namespace
}  // namespace zelk::base
