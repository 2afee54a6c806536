/*
 * Holds JsonBuilder to the output of JsonWriter by driving both with the same calls and comparing
 * the bytes. The writer appends text directly, while the builder makes a document that is dumped
 * afterwards. A last test checks that take() hands over the value and leaves the builder ready for
 * the next.
 */
#include "base/json_builder.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "base/json_writer.h"

namespace zelk::base {
namespace {

// One sequence of calls, given to the text writer and to the builder alike.
template <typename Calls>
void expect_same_bytes(const char* label, Calls calls) {
    std::string text;
    JsonWriter writer(text);
    calls(writer);
    JsonBuilder builder;
    calls(builder);
    EXPECT_EQ(builder.take().dump(), text) << label;
}

TEST(JsonBuilder, DumpsWhatTheTextWriterWrites) {
    expect_same_bytes("scalar", [](auto& w) { w.string("plain"); });
    expect_same_bytes("empty object", [](auto& w) { w.begin_object().end_object(); });
    expect_same_bytes("empty array", [](auto& w) { w.begin_array().end_array(); });
    expect_same_bytes("numbers", [](auto& w) {
        w.begin_array().u64(0).u64(18446744073709551615ull).i64(-9223372036854775807 - 1).i64(42);
        w.f32(0.1f).f32(-0.0f).f32(1e21f).f32(NAN).f32(-INFINITY).f32(16777216.0f).end_array();
    });
    expect_same_bytes("texts", [](auto& w) {
        w.begin_array().string("").string("q\"b\\s/").string("\b\f\n\r\t").string(std::string("\0\x1f", 2));
        // dump() throws on invalid UTF-8 by default, so the builder has to hold repaired text by
        // then.
        w.string("caf\xC3\xA9 \xF0\x9F\x98\x80").string("a\xFF" "b\xE2\x82").end_array();
    });
    expect_same_bytes("nesting and key order", [](auto& w) {
        // The outer keys come as z, a, m, so a builder that sorted them would differ from the
        // writer.
        w.begin_object().key("z").begin_array().begin_object().key("b").null().key("a").boolean(true).end_object();
        w.begin_array().end_array().end_array().key("a").begin_object().key("x\xC3\xA9").u64(1).end_object();
        w.key("m").string("last").end_object();
    });
}

TEST(JsonBuilder, TakeLeavesItEmptyForTheNextValue) {
    JsonBuilder b;
    b.begin_object().key("a").u64(1).end_object();
    EXPECT_EQ(b.take().dump(), R"({"a":1})");
    b.begin_array().string("x").end_array();
    EXPECT_EQ(b.take().dump(), R"(["x"])");
    // With no calls since the last take(), the value is null.
    EXPECT_TRUE(b.take().is_null());
}

}  // namespace
}  // namespace zelk::base
