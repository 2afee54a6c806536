/*
 * Runs JsonReader over small texts and checks which ones it accepts and what value it delivers. A
 * read call takes one value from the front, and finish() then confirms that nothing but whitespace
 * is left, so a text counts as readable only when both succeed.
 */
#include "db/json_reader.h"

#include <cmath>

#include <gtest/gtest.h>

namespace zelk::db {
namespace {

// Reads the text as exactly one JSON string. Without finish(), a text like "a" "b" would pass on
// the strength of its first half.
Result<std::string> string_of(std::string_view text) {
    JsonReader r(text);
    std::string out;
    ZELK_CHECK(r.read_string(out));
    ZELK_CHECK(r.finish());
    return out;
}

TEST(JsonReader, Strings) {
    struct Case {
        std::string text;
        bool readable;
        std::string value;
    };
    // The escapes d83d and de00 form a surrogate pair for U+1F600, four bytes in UTF-8. Either
    // half alone, or a high half followed by an ordinary character, is refused, as are raw control
    // characters and bytes that aren't UTF-8.
    const Case cases[] = {
        {R"("plain")", true, "plain"},
        {R"("q\"b\\s\/n\nt\tr\rb\bf\f")", true, "q\"b\\s/n\nt\tr\rb\bf\f"},
        {R"("\u00e9\u20AC")", true, "\xC3\xA9\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", true, "\xF0\x9F\x98\x80"},
        {R"("\u0000")", true, std::string(1, '\0')},
        {"\"caf\xC3\xA9\"", true, "caf\xC3\xA9"},
        {R"("\ud83d")", false, ""},
        {R"("\ude00")", false, ""},
        {R"("\ud83d\u0041")", false, ""},
        {R"("\x")", false, ""},
        {R"("\u12")", false, ""},
        {"\"tab\there\"", false, ""},
        {"\"bad\xFF\"", false, ""},
        {R"("open)", false, ""},
        {R"('single')", false, ""},
        {R"("a" "b")", false, ""},
    };
    for (const auto& c : cases) {
        auto s = string_of(c.text);
        EXPECT_EQ(s.ok(), c.readable) << c.text;
        if (s.ok() && c.readable) {
            EXPECT_EQ(*s, c.value) << c.text;
        }
    }
}

TEST(JsonReader, Numbers) {
    struct Case {
        const char* text;
        bool f32_ok;
        float f32;
        bool u32_ok;
        std::uint32_t u32;
    };
    // 16777217 is 2^24 + 1, which a float can't hold, so it rounds to 16777216 while the integer
    // read keeps it exact. 1e39 is beyond the float range and is accepted as infinity, whereas an
    // integer above 4294967295 is an error.
    const Case cases[] = {
        {"0", true, 0.0f, true, 0},
        {"-0", true, -0.0f, true, 0},
        {"400", true, 400.0f, true, 400},
        {"0.1", true, 0.1f, false, 0},
        {"1e-07", true, 1e-7f, false, 0},
        {"2.5E+2", true, 250.0f, false, 0},
        {"16777217", true, 16777216.0f, true, 16777217},
        {"4294967295", true, 4294967296.0f, true, 4294967295u},
        {"4294967296", true, 4294967296.0f, false, 0},
        {"-1", true, -1.0f, false, 0},
        {"1e39", true, INFINITY, false, 0},
        {"01", false, 0, false, 0},
        {"1.", false, 0, false, 0},
        {".5", false, 0, false, 0},
        {"+1", false, 0, false, 0},
        {"1e", false, 0, false, 0},
        {"NaN", false, 0, false, 0},
        {"null", false, 0, false, 0},
        {"\"1\"", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        JsonReader a(c.text);
        float f = 0;
        bool f_ok = a.read_f32(f).ok() && a.finish().ok();
        EXPECT_EQ(f_ok, c.f32_ok) << c.text;
        if (f_ok && c.f32_ok) {
            EXPECT_EQ(f, c.f32) << c.text;
        }
        // A new reader is needed because the float read has already moved the first one past the
        // number.
        JsonReader b(c.text);
        std::uint32_t u = 0;
        bool u_ok = b.read_u32(u).ok() && b.finish().ok();
        EXPECT_EQ(u_ok, c.u32_ok) << c.text;
        if (u_ok && c.u32_ok) {
            EXPECT_EQ(u, c.u32) << c.text;
        }
    }
}

TEST(JsonReader, SkipValueChecksTheWholeValueAndDepth) {
    struct Case {
        std::string text;
        bool readable;
    };
    // Skipping still checks syntax, so a trailing comma or a comment fails even though the value
    // is thrown away. 128 open brackets are allowed and 129 are not; the limit is what lets 100000
    // of them end in an error and not in an exhausted stack.
    const Case cases[] = {
        {R"({"a":[1,2.5,-3e2,true,false,null,"x",{"b":{}}],"c":[]})", true},
        {" [ ] ", true},
        {R"({"a":1,})", false},
        {R"([1,])", false},
        {R"({"a" 1})", false},
        {R"({a:1})", false},
        {R"([tru])", false},
        {R"([1] 2)", false},
        {R"(// c
[])", false},
        {std::string(128, '[') + std::string(128, ']'), true},
        {std::string(129, '[') + std::string(129, ']'), false},
        {std::string(100000, '['), false},
    };
    for (const auto& c : cases) {
        JsonReader r(c.text);
        EXPECT_EQ(r.skip_value().ok() && r.finish().ok(), c.readable) << c.text.substr(0, 60);
    }
}

}  // namespace
}  // namespace zelk::db
