/*
 * Compares json_lossy_text with the library's own dump under the `replace` error handler, over
 * valid text and broken UTF-8 such as cut sequences, surrogates and overlong forms.
 */
#include "base/json.h"

#include <gtest/gtest.h>

namespace zelk::base {
namespace {

TEST(JsonLossyText, SameAsDumpingWithReplacement) {
    const std::string texts[] = {"",         "plain",        "caf\xC3\xA9",        "a\xFF" "b",   "\xC3",
                                 "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "\xC3\xA9\xF0\x9F"};
    for (const auto& t : texts)
        EXPECT_EQ(json_lossy_text(t).dump(), Json(t).dump(-1, ' ', false, Json::error_handler_t::replace)) << t;
}

}  // namespace
}  // namespace zelk::base
