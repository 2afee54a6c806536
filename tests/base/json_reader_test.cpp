/*
 * Tests JsonReader, which reads JSON text through typed calls. The tests make a reader, perform
 * one read and then call finish(), because a read stops after its value and finish() is what
 * notices trailing text. Once the read fails, finish() is skipped, so the first error is the one
 * compared. Many messages carry line and column, which ties these tables to the exact point where
 * reading stops.
 */
#include "base/json_reader.h"

#include <array>
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace zelk::base {
namespace {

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
    // The form of a number matters, not just its value: 2.5E+2 is 250 as a float but no u32.
    // 16777217 is 2^24 + 1, which a float rounds to 16777216 while u32 keeps it exactly. 1e39 is
    // beyond the float range and reads as infinity rather than failing.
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
    // 128 nested levels are accepted and 129 refused, with both texts well formed, so depth alone
    // decides.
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
        // The cut keeps a failing 100000-character row from flooding the report.
        EXPECT_EQ(r.skip_value().ok() && r.finish().ok(), c.readable) << c.text.substr(0, 60);
    }
}

// The integer read, or "error: " and the message.
template <typename T>
std::string integer(std::string_view text, Status (JsonReader::*read)(T&)) {
    // T comes from the method passed in, so one helper serves read_u32 and read_i64.
    JsonReader r(text);
    T value{};
    auto status = (r.*read)(value);
    if (status.ok()) status = r.finish();
    // Uses detail rather than display(), so the expected texts carry no prefix for the error kind.
    return status.ok() ? std::to_string(value) : "error: " + status.error().detail;
}

TEST(JsonReader, IntegersAreToldApartFromOtherNumbers) {
    struct Case {
        const char* text;
        const char* u32;
        const char* i64;
    };
    // An integer outside the range is an invalid value, a value of another kind an invalid type;
    // 400.0 and 4e2 count as floating point although whole. Numbers are quoted as written, which
    // lets a 23-digit one appear in full. The column is that of the last character of a refused
    // number, 10 for 4294967296, but for [7] that of the opening bracket.
    const Case cases[] = {
        {"0", "0", "0"},
        {" -0 ", "0", "0"},
        {"4294967295", "4294967295", "4294967295"},
        {"4294967296", "error: invalid value: integer `4294967296`, expected u32 at line 1 column 10", "4294967296"},
        {"-1", "error: invalid value: integer `-1`, expected u32 at line 1 column 2", "-1"},
        {"9223372036854775807", "error: invalid value: integer `9223372036854775807`, expected u32 at line 1 column 19",
         "9223372036854775807"},
        {"-9223372036854775808",
         "error: invalid value: integer `-9223372036854775808`, expected u32 at line 1 column 20",
         "-9223372036854775808"},
        {"9223372036854775808",
         "error: invalid value: integer `9223372036854775808`, expected u32 at line 1 column 19",
         "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
        {"99999999999999999999999",
         "error: invalid value: integer `99999999999999999999999`, expected u32 at line 1 column 23",
         "error: invalid value: integer `99999999999999999999999`, expected i64 at line 1 column 23"},
        {"400.0", "error: invalid type: floating point `400.0`, expected u32 at line 1 column 5",
         "error: invalid type: floating point `400.0`, expected i64 at line 1 column 5"},
        {"4e2", "error: invalid type: floating point `4e2`, expected u32 at line 1 column 3",
         "error: invalid type: floating point `4e2`, expected i64 at line 1 column 3"},
        {"true", "error: invalid type: boolean `true`, expected u32 at line 1 column 4",
         "error: invalid type: boolean `true`, expected i64 at line 1 column 4"},
        {"\"7\"", "error: invalid type: string \"7\", expected u32 at line 1 column 3",
         "error: invalid type: string \"7\", expected i64 at line 1 column 3"},
        {"[7]", "error: invalid type: sequence, expected u32 at line 1 column 1",
         "error: invalid type: sequence, expected i64 at line 1 column 1"},
        {"-", "error: invalid number at line 1 column 1", "error: invalid number at line 1 column 1"},
        {"", "error: EOF while parsing a value at line 1 column 1", "error: EOF while parsing a value at line 1 column 1"},
        {"7 8", "error: trailing characters at line 1 column 3", "error: trailing characters at line 1 column 3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(integer(c.text, &JsonReader::read_u32), c.u32) << c.text;
        EXPECT_EQ(integer(c.text, &JsonReader::read_i64), c.i64) << c.text;
    }
}

TEST(JsonReader, PositionIsLineAndColumnWhereReadingStopped) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"[\n  1,\n  2,\n  x\n]", "expected value at line 4 column 3"},
        {"[1,\r\n2,\n\"\xC3\xA9\xC3\xA9\", true]\n x", "trailing characters at line 4 column 2"},
        {"\n\n\"open", "EOF while parsing a string at line 3 column 5"},
        {"[1\n2]", "expected `,` or `]` at line 2 column 1"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\":1,}", "key must be a string at line 1 column 8"},
        {"{\"a\":1", "expected `,` or `}` at line 1 column 6"},
    };
    for (const auto& c : cases) {
        JsonReader r(c.text);
        auto status = r.skip_value();
        if (status.ok()) status = r.finish();
        ASSERT_FALSE(status.ok()) << c.text;
        EXPECT_EQ(status.error().detail, c.error) << c.text;
    }
}

struct Pair {
    std::string name;
    std::optional<std::string> note;
    // The default 9 shows in the result whenever count was not read.
    std::uint32_t count = 9;
};

std::string record(std::string_view text) {
    static constexpr std::array<std::string_view, 3> keys = {"name", "note", "count"};
    // Bit i of optional_mask belongs to keys[i], so 0b110 makes note and count optional and name
    // required. min_elements governs the array form, where ["a"] is too short although the object
    // {"name":"a"} is enough.
    static constexpr RecordShape shape{.name = "struct Pair", .keys = keys, .optional_mask = 0b110, .min_elements = 2};
    JsonReader r(text);
    Pair p;
    // i is the index into keys for both forms, so these branches must follow the order of that
    // array.
    auto status = r.read_record(shape, [&](std::size_t i) -> Status {
        if (i == 0) return r.read_string(p.name);
        if (i == 1) return r.read_optional_string(p.note);
        return r.read_u32(p.count);
    });
    if (status.ok()) status = r.finish();
    if (!status.ok()) return "error: " + status.error().detail;
    // A null note and an absent one both come out as `-`.
    return p.name + "|" + p.note.value_or("-") + "|" + std::to_string(p.count);
}

TEST(JsonReader, RecordsReadAsObjectsOrArrays) {
    struct Case {
        const char* text;
        const char* read;
    };
    // Unknown members are skipped whole, so the name inside x is no duplicate. A missing field is
    // noticed at the closing brace (column 12), a repeated one at the colon after it (column 19),
    // and a fourth element at the comma before it (column 12).
    const Case cases[] = {
        {R"({"name":"a"})", "a|-|9"},
        {R"({"count":1,"note":null,"name":"a"})", "a|-|1"},
        {R"({"name":"a","note":"n","x":{"name":2}})", "a|n|9"},
        {R"({"note":"n"})", "error: missing field `name` at line 1 column 12"},
        {R"({"name":"a","name":"b"})", "error: duplicate field `name` at line 1 column 19"},
        {R"(["a",null])", "a|-|9"},
        {R"(["a","n",3])", "a|n|3"},
        {R"(["a"])", "error: invalid length 1, expected struct Pair with 3 elements at line 1 column 5"},
        {R"(["a",null,3,4])", "error: invalid length 4, expected struct Pair with 3 elements at line 1 column 12"},
        {R"(null)", "error: invalid type: null, expected struct Pair at line 1 column 4"},
        {R"(1.5)", "error: invalid type: floating point `1.5`, expected struct Pair at line 1 column 3"},
    };
    for (const auto& c : cases) EXPECT_EQ(record(c.text), c.read) << c.text;
}

}  // namespace
}  // namespace zelk::base
