/*
 * Tests JSON parsing and text reading under limits on depth and size. Failures are expected as
 * error values whose display text is compared, in full or by its start. Both parsers can leave a
 * named member of `args` out of the document, and parse_command_payload must refuse a key repeated
 * within one object.
 */
#include "base/bounded_json.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::base {
namespace {
using zelk::test::write_file;

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The innermost value is a number, so depth counts objects alone: 2 gives {"a":{"a":1}}.
std::string nested_objects(std::size_t depth) {
    std::string s;
    for (std::size_t i = 0; i < depth; ++i) s += "{\"a\":";
    s += "1";
    s += std::string(depth, '}');
    return s;
}

TEST(ParseJsonBounded, DeepNestingIsAnErrorNotACrash) {
    // The last text has no closing brackets, so the limit must be hit before the end of input is
    // noticed. 129 is the smallest refused depth here; raising kMaxJsonDepth that far would clash
    // with this row, since the next test wants kMaxJsonDepth levels to parse.
    for (const auto& text : {nested_arrays(100000), nested_objects(100000), nested_arrays(129),
                             std::string(100000, '[')}) {
        auto r = parse_json_bounded(text);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, ErrorKind::Serialization);
        // rfind with position 0 can match only at the start, which makes this a prefix check and
        // leaves the rest of the message free.
        EXPECT_EQ(r.error().display().rfind("serialization error: recursion limit exceeded", 0), 0u)
            << r.error().display();
    }
}

TEST(ParseJsonBounded, NestingUpToTheLimitParses) {
    auto r = parse_json_bounded(nested_arrays(kMaxJsonDepth));
    ASSERT_TRUE(r.ok()) << r.error().display();
    EXPECT_TRUE(parse_json_bounded(nested_objects(kMaxJsonDepth)).ok());
}

TEST(ParseJsonBounded, SyntaxErrorsCarryTheReadersMessage) {
    for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "1 2", "\"\\ud800\""}) {
        auto r = parse_json_bounded(text);
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.error().display().rfind("serialization error: [json.exception.parse_error", 0), 0u)
            << r.error().display();
    }
}

TEST(ParseJsonBounded, KeysComeBackInByteOrder) {
    auto r = parse_json_bounded(R"({"b":1,"\u00e9":2,"B":3,"a":4})");
    ASSERT_TRUE(r.ok());
    std::vector<std::string> keys;
    for (const auto& [k, v] : r->items()) keys.push_back(k);
    // The escaped key becomes the bytes C3 A9 and sorts after 42, 61 and 62 (hex), whatever the
    // order in the text.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "b", "\xc3\xa9"}));
}

TEST(ReadUtf8File, ErrorsAndBounds) {
    test::TempDir dir;
    write_file(dir / "ok.json", "{\"x\": \"\xc3\xa9\"}");
    // A lone E9 byte opens a three-byte UTF-8 sequence, and the quote after it cannot continue
    // one.
    write_file(dir / "latin1.json", "{\"x\": \"\xe9\"}");
    write_file(dir / "big.json", std::string(1025, ' '));

    auto ok = read_utf8_file(dir / "ok.json", 1024);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(*ok, "{\"x\": \"\xc3\xa9\"}");

    struct Case {
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {"missing.json", ": No such file or directory (os error 2)"},
        {"latin1.json", ": stream did not contain valid UTF-8"},
        {"big.json", ": file is larger than the 1024-byte limit for it"},
        {"", ": not a regular file"},
    };
    for (const auto& c : cases) {
        auto r = read_utf8_file(dir.path() / c.file, 1024);
        ASSERT_FALSE(r.ok()) << c.file;
        EXPECT_EQ(r.error().display(), "io error: " + (dir.path() / c.file).string() + c.text);
    }
}

}  // namespace
}  // namespace zelk::base

namespace zelk::base {
namespace {

TEST(ParseJsonBounded, DroppedMemberOfAnArgumentObjectIsNeverBuilt) {
    auto r = parse_json_bounded<Json>(
        R"({"cmd": "x", "imageBytes": 1, "args": {"imageBytes": [1, [2], {"a": 3}], "apiKey": "k", "inner": {"imageBytes": 4}}})",
        kMaxJsonDepth, "imageBytes");
    ASSERT_TRUE(r.ok()) << r.error().display();
    // Only the member directly inside the top-level `args` goes; the same key at the root and in
    // `inner` stays. The Json type also keeps members in the order they were written.
    EXPECT_EQ(r->dump(), R"({"cmd":"x","imageBytes":1,"args":{"apiKey":"k","inner":{"imageBytes":4}}})");
}

}  // namespace
}  // namespace zelk::base

namespace zelk::base {
namespace {

TEST(ParseCommandPayload, AKeyGivenTwiceInOneObjectIsRefused) {
    struct {
        const char* text;
        const char* outcome;  // the document, or the error
    } const cases[] = {
        {R"({"a":1,"a":2})", "serialization error: duplicate field `a`"},
        {R"({"items":[{"source":"x","id":"y","source":"z"}]})", "serialization error: duplicate field `source`"},
        {R"({"o":{"k":{"k":1},"j":{"k":2}},"k":3})", R"({"o":{"k":{"k":1},"j":{"k":2}},"k":3})"},
        {R"([{"id":"a"},{"id":"b"}])", R"([{"id":"a"},{"id":"b"}])"},
        {R"({"args":{"imageBytes":[1],"imageBytes":[2]}})", "serialization error: duplicate field `imageBytes`"},
    };
    for (const auto& c : cases) {
        auto r = parse_command_payload(c.text, "imageBytes");
        // One string holds either outcome. The same key in different objects is fine, as with `k`
        // at three depths, but a repeated `imageBytes` is refused although its value would be
        // dropped.
        EXPECT_EQ(r.ok() ? r->dump() : r.error().display(), c.outcome) << c.text;
    }
}

}  // namespace
}  // namespace zelk::base

namespace zelk::base {
namespace {

// The image's number array is cut out before the parse; the outcome must be the parser's own.
TEST(ParseCommandPayload, DroppedNumberArrayGivesTheParsersOutcome) {
    struct {
        const char* text;
        bool ok;
        const char* document;  // when ok
    } const cases[] = {
        {R"({"cmd":"i","args":{"imagePath":"/a.png","imageBytes":[137,80,78,71],"preferCloud":true}})", true,
         R"({"cmd":"i","args":{"imagePath":"/a.png","preferCloud":true}})"},
        {R"({"args":{"imageBytes" : [ ] }})", true, R"({"args":{}})"},
        {R"({"args":{"imageBytes":[ 0 , -2.5e+3,1E-2, 7 ]}})", true, R"({"args":{}})"},
        {R"({"args":{"a\"b":"imageBytes","imageBytes":[1]}})", true, R"({"args":{"a\"b":"imageBytes"}})"},
        {R"({"args":{"imageBytes":[1,"]",2]}})", true, R"({"args":{}})"},
        {R"({"imageBytes":[1],"args":{}})", true, R"({"imageBytes":[1],"args":{}})"},
        {R"({"args":{"imageBytes":[1,,2]}})", false, ""},
        {R"({"args":{"imageBytes":[01]}})", false, ""},
        {R"({"args":{"imageBytes":[1.]}})", false, ""},
        {R"({"args":{"imageBytes":[-]}})", false, ""},
        {R"({"args":{"imageBytes":[1e]}})", false, ""},
        {R"({"args":{"imageBytes":[1 2]}})", false, ""},
        {R"({"args":{"imageBytes":[1,2]})", false, ""},
        {R"({"args":{"imageBytes":[1,2]}} x)", false, ""},
        {R"({"args":{"imageBytes":[1,2)", false, ""},
    };
    // Leaving the array out must not hide bad syntax: 01, 1., - and 1e are no JSON numbers and
    // fail. A bracket inside a string, as in [1,"]",2], must not be taken for the end of the
    // array.
    for (const auto& c : cases) {
        auto r = parse_command_payload(c.text, "imageBytes");
        ASSERT_EQ(r.ok(), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(r->dump(), c.document) << c.text;
    }
}

}  // namespace
}  // namespace zelk::base
