/*
 * Checks how the dispatcher finds a command, reads its arguments from JSON and turns its outcome
 * into a reply. The fixture registers small handlers that mostly echo what they read, so the reply
 * text shows how a value was typed. A bad argument ends the handler at the point where it is read,
 * and the reply then names both the argument and the command. Errors, panics and foreign
 * exceptions from a handler also come back as failed replies, and the dispatcher stays usable.
 */
#include "commands/command.h"

#include <gtest/gtest.h>

#include "base/panic.h"

namespace zelk::commands {
namespace {

// A dispatcher with commands that echo what their arguments read as.
struct DispatchFixture {
    Dispatcher d;
    commands::AppState state;
    // Raised only after a handler has read its arguments, so it stays 0 when reading one of them
    // fails.
    int body_runs = 0;

    // The first two handlers capture `this`, so the fixture must stay where it was built: a copied
    // or moved one would hold handlers that still write to the old object.
    DispatchFixture() {
        d.add("get_font", [this](CommandContext& c) -> Result<Json> {
            auto id = c.arg<std::string>("id");
            ++body_runs;
            return Json(id);
        });
        // Absent optional arguments are written out as null, so the reply shows that they were
        // read as empty rather than as a default value.
        d.add("list_fonts", [this](CommandContext& c) -> Result<Json> {
            auto query = c.opt_arg<std::string>("query");
            auto limit = c.opt_arg<std::int64_t>("limit");
            ++body_runs;
            return Json{{"query", query ? Json(*query) : Json()}, {"limit", limit ? Json(*limit) : Json()}};
        });
        d.add("t_i64", [](CommandContext& c) -> Result<Json> { return Json(c.arg<std::int64_t>("v")); });
        d.add("t_u64", [](CommandContext& c) -> Result<Json> { return Json(c.arg<std::uint64_t>("v")); });
        d.add("t_u32", [](CommandContext& c) -> Result<Json> { return Json(c.arg<std::uint32_t>("v")); });
        d.add("t_i32", [](CommandContext& c) -> Result<Json> { return Json(c.arg<std::int32_t>("v")); });
        d.add("t_u16", [](CommandContext& c) -> Result<Json> { return Json(c.arg<std::uint16_t>("v")); });
        // Goes through `json_f32` because a float widened to double would print 0.1 as
        // 0.10000000149011612.
        d.add("t_f32", [](CommandContext& c) -> Result<Json> { return base::json_f32(c.arg<float>("v")); });
        d.add("t_bool", [](CommandContext& c) -> Result<Json> { return Json(c.arg<bool>("v")); });
        d.add("t_ids", [](CommandContext& c) -> Result<Json> { return Json(c.arg<std::vector<std::uint32_t>>("v")); });
        // Reads the record whole and then its members; `field` is also given the argument name so
        // that errors can be reported under `input`.
        d.add("t_record", [](CommandContext& c) -> Result<Json> {
            auto input = c.arg<Json>("input");
            return Json(c.field<std::string>("input", input, "key") + "=" +
                        c.field<std::string>("input", input, "value"));
        });
        d.add("t_error", [](CommandContext& c) -> Result<Json> {
            auto kind = c.arg<std::string>("kind");
            if (kind == "message") return AppError::message("plain words");
            return AppError::font_not_found("abc");
        });
        d.add("t_null", [](CommandContext&) -> Result<Json> { return Json(); });
        // Only asks for the database, which the fixture never puts into `state`.
        d.add("t_db", [](CommandContext& c) -> Result<Json> {
            c.db();
            return Json();
        });
        // The bytes ff and fe cannot occur in UTF-8, so the handler itself succeeds and the
        // failure comes when the reply is written as text.
        d.add("t_bad_utf8", [](CommandContext&) -> Result<Json> { return Json(std::string("\xff\xfe")); });
        d.add("t_panic", [](CommandContext&) -> Result<Json> { base::panic("broken invariant"); });
        d.add("t_throw_int", [](CommandContext&) -> Result<Json> { throw 42; });
    }

    // The payload must be valid JSON: it is parsed here, before the dispatcher sees it.
    Reply call(const std::string& name, const std::string& payload) {
        return d.invoke(name, Json::parse(payload), state);
    }
};

// Case, a trailing space and a longer name all count as different commands. The message repeats
// the name as given, so the empty name leaves two spaces in the text.
TEST(Dispatcher, RoutesByExactNameOnly) {
    DispatchFixture f;
    for (const char* name : {"Get_font", "get_font ", "get_fonts", "GET_FONT", ""}) {
        auto r = f.call(name, R"({"id":"x"})");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error_text, std::string("Command ") + name + " not found");
    }
    EXPECT_TRUE(f.call("get_font", R"({"id":"x"})").ok);
}

// A required argument that is null is treated just like one that is absent, with the same text,
// while a wrong type gets a message of its own.
TEST(Dispatcher, MissingAndMistypedRequiredArgumentStopBeforeTheBody) {
    DispatchFixture f;
    auto missing = f.call("get_font", "{}");
    EXPECT_EQ(missing.error_text,
              "invalid args `id` for command `get_font`: command get_font missing required key id");
    auto null_id = f.call("get_font", R"({"id":null})");
    EXPECT_EQ(null_id.error_text, missing.error_text);
    auto mistyped = f.call("get_font", R"({"id":5})");
    EXPECT_FALSE(mistyped.ok);
    EXPECT_EQ(mistyped.error_text.rfind("invalid args `id` for command `get_font`: invalid type: integer `5`", 0), 0u)
        << mistyped.error_text;
    // Three calls failed and none of them got past the argument read.
    EXPECT_EQ(f.body_runs, 0);
}

TEST(Dispatcher, OptionalArgumentsNullAndUndeclaredMembers) {
    DispatchFixture f;
    auto empty = f.call("list_fonts", "{}");
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.json, R"({"query":null,"limit":null})");
    // Explicit nulls give the same reply as absent members, and the undeclared `extra` is ignored.
    EXPECT_EQ(f.call("list_fonts", R"({"query":null,"limit":null,"extra":[1,2]})").json, empty.json);
    EXPECT_EQ(f.call("list_fonts", R"({"query":"a","limit":7})").json, R"({"query":"a","limit":7})");
}

// The last argument of `invoke` marks the call as carrying bytes instead of JSON. That alone is no
// error: the refusal comes when a handler asks for an argument, so `t_null`, which reads none,
// still succeeds.
TEST(Dispatcher, BytesPayloadIsRefusedWhereAnArgumentIsRead) {
    DispatchFixture f;
    auto r = f.d.invoke("get_font", Json(), f.state, true);
    EXPECT_EQ(r.error_text,
              "invalid args `id` for command `get_font`: command get_font expected a value for key id but the IPC "
              "call used a bytes payload");
    EXPECT_TRUE(f.d.invoke("t_null", Json(), f.state, true).ok);
}

struct TypingCase {
    const char* command;
    const char* value;
    const char* expected;  // the JSON reply, or nullptr when the call must be refused
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of `TypingCase`. It names a case as, for example, `t_i64(5.0)`.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.command << "(" << c.value << ")"; }

class ArgumentTyping : public ::testing::TestWithParam<TypingCase> {};

// The value is pasted into the payload as raw JSON text, so the table can tell `5` from `5.0` and
// `"5"`. For refused values only the start of the message is compared.
TEST_P(ArgumentTyping, FollowsTheTypingRules) {
    DispatchFixture f;
    const auto& c = GetParam();
    auto r = f.call(c.command, std::string(R"({"v":)") + c.value + "}");
    if (c.expected) {
        ASSERT_TRUE(r.ok) << c.command << " " << c.value << ": " << r.error_text;
        EXPECT_EQ(r.json, c.expected);
    } else {
        ASSERT_FALSE(r.ok) << c.command << " " << c.value << " read as " << r.json;
        EXPECT_EQ(r.error_text.rfind(std::string("invalid args `v` for command `") + c.command + "`: ", 0), 0u)
            << r.error_text;
    }
}

// Integer types are tested at and just past their limits, such as 65535 and 65536 for `t_u16`. A
// number written with a point or an exponent is refused for them even when it is whole, so `1e3`
// fails as an integer but reads as 1000.0 in `t_f32`. Strings are never converted to numbers or
// booleans, and one bad element refuses a whole list.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentTyping,
    ::testing::Values(
        TypingCase{"t_i64", "5", "5"}, TypingCase{"t_i64", "-1", "-1"}, TypingCase{"t_i64", "5.0", nullptr},
        TypingCase{"t_i64", "1e3", nullptr}, TypingCase{"t_i64", "9223372036854775807", "9223372036854775807"},
        TypingCase{"t_i64", "9223372036854775808", nullptr},
        TypingCase{"t_i64", "-9223372036854775808", "-9223372036854775808"},
        TypingCase{"t_i64", "\"5\"", nullptr}, TypingCase{"t_i64", "true", nullptr},
        TypingCase{"t_u64", "5", "5"}, TypingCase{"t_u64", "-1", nullptr}, TypingCase{"t_u64", "5.0", nullptr},
        TypingCase{"t_u64", "1e3", nullptr},
        TypingCase{"t_u64", "18446744073709551615", "18446744073709551615"},
        TypingCase{"t_u64", "18446744073709551616", nullptr},
        TypingCase{"t_u32", "4294967295", "4294967295"}, TypingCase{"t_u32", "4294967296", nullptr},
        TypingCase{"t_u32", "-1", nullptr}, TypingCase{"t_u32", "5.0", nullptr},
        TypingCase{"t_i32", "-2147483648", "-2147483648"}, TypingCase{"t_i32", "2147483648", nullptr},
        TypingCase{"t_i32", "-2147483649", nullptr}, TypingCase{"t_i32", "1e3", nullptr},
        TypingCase{"t_u16", "65535", "65535"}, TypingCase{"t_u16", "65536", nullptr},
        TypingCase{"t_u16", "-1", nullptr}, TypingCase{"t_u16", "5", "5"},
        TypingCase{"t_f32", "5", "5.0"}, TypingCase{"t_f32", "0.1", "0.1"}, TypingCase{"t_f32", "1e3", "1000.0"},
        TypingCase{"t_f32", "-2.5", "-2.5"}, TypingCase{"t_f32", "\"1\"", nullptr},
        TypingCase{"t_bool", "true", "true"}, TypingCase{"t_bool", "false", "false"},
        TypingCase{"t_bool", "1", nullptr}, TypingCase{"t_bool", "\"true\"", nullptr},
        TypingCase{"t_ids", "[1,2,3]", "[1,2,3]"}, TypingCase{"t_ids", "[]", "[]"},
        TypingCase{"t_ids", "[1,-2]", nullptr}, TypingCase{"t_ids", "[1.5]", nullptr},
        TypingCase{"t_ids", "7", nullptr}));

// Null must be reported as a missing key, not as a wrong type, whatever the width or sign of the
// integer.
TEST(ArgumentTyping, NullIsAbsentForEveryIntegerType) {
    DispatchFixture f;
    for (const char* cmd : {"t_i64", "t_u64", "t_u32", "t_i32", "t_u16"}) {
        auto r = f.call(cmd, R"({"v":null})");
        EXPECT_EQ(r.error_text, std::string("invalid args `v` for command `") + cmd + "`: command " + cmd +
                                    " missing required key v");
    }
}

// An unknown member such as `x` is ignored, but an absent one is an error. It is reported under
// the argument `input`, and the reason names the member.
TEST(ArgumentTyping, RecordMembersAreRequired) {
    DispatchFixture f;
    EXPECT_EQ(f.call("t_record", R"({"input":{"key":"k","value":"v","x":1}})").json, R"("k=v")");
    auto r = f.call("t_record", R"({"input":{"key":"k"}})");
    EXPECT_EQ(r.error_text, "invalid args `input` for command `t_record`: missing field `value`");
}

// Collects the outcomes that do not depend on argument typing: error values, a null result, an
// absent database and a reply that cannot be written.
TEST(Dispatcher, ErrorsNullResultsStateAndWriterFailures) {
    DispatchFixture f;
    EXPECT_EQ(f.call("t_error", R"({"kind":"message"})").error_text, "plain words");
    EXPECT_EQ(f.call("t_error", R"({"kind":"missing"})").error_text, "font not found: abc");
    auto null_reply = f.call("t_null", R"({"anything":1})");
    // A null result is a success whose text is `null`, not an empty reply.
    ASSERT_TRUE(null_reply.ok);
    EXPECT_EQ(null_reply.json, "null");
    EXPECT_EQ(f.call("t_db", "{}").error_text, "state `db` for command `t_db` is not registered");
    auto bad = f.call("t_bad_utf8", "{}");
    EXPECT_FALSE(bad.ok);
    // Only the mention of UTF-8 is checked, as the rest of the wording belongs to the JSON writer.
    EXPECT_NE(bad.error_text.find("UTF-8"), std::string::npos) << bad.error_text;
}

// A panic carries its message into the reply, while a thrown int has no text and gets the fixed
// placeholder. The last call shows that the same dispatcher still serves commands afterwards.
TEST(Dispatcher, APanickingBodyIsAnsweredAndTheDispatcherKeepsWorking) {
    DispatchFixture f;
    EXPECT_EQ(f.call("t_panic", "{}").error_text, "command t_panic panicked: broken invariant");
    EXPECT_EQ(f.call("t_throw_int", "{}").error_text, "command t_throw_int panicked: <non-string panic payload>");
    EXPECT_TRUE(f.call("get_font", R"({"id":"x"})").ok);
}

}  // namespace
}  // namespace zelk::commands

namespace zelk::commands {
namespace {

TEST(Dispatcher, TextHandlersAnswerWithTheirOwnJsonText) {
    Dispatcher d;
    commands::AppState state;
    // A text handler returns finished JSON, which becomes the reply as it stands. Were it treated
    // as a string value, the reply would be `"[3]"` with quotes.
    d.add_text("t_text", [](CommandContext& c) -> Result<std::string> {
        auto n = c.arg<std::uint32_t>("n");
        return "[" + std::to_string(n) + "]";
    });
    auto r = d.invoke("t_text", Json{{"n", 3}}, state);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.json, "[3]");
    // Arguments of text handlers follow the same rules and give the same error text as those of
    // ordinary handlers.
    EXPECT_EQ(d.invoke("t_text", Json::object(), state).error_text,
              "invalid args `n` for command `t_text`: command t_text missing required key n");
}

}  // namespace
}  // namespace zelk::commands
