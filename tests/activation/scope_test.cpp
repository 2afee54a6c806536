/*
 * Runs a table of texts through parse_scope: the three lowercase names must parse and turn back
 * into the same text, and the other rows must fail with an error that quotes the input unchanged.
 */
#include "activation/scope.h"

#include <gtest/gtest.h>

namespace zelk::activation {
namespace {

TEST(ActivationScope, ParsesExactTextsOnly) {
    struct Case {
        std::string text;
        std::optional<ActivationScope> scope;
    };
    // The explicit length 9 keeps the embedded NUL and the x after it; without it the string would
    // end at "process" and parse.
    const Case cases[] = {
        {"process", ActivationScope::Process},
        {"temporary", ActivationScope::Temporary},
        {"permanent", ActivationScope::Permanent},
        {"Temporary", std::nullopt},
        {" temporary", std::nullopt},
        {"temporary ", std::nullopt},
        {"", std::nullopt},
        {std::string("process\0x", 9), std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = parse_scope(c.text);
        if (c.scope) {
            ASSERT_TRUE(parsed.ok()) << c.text;
            EXPECT_EQ(*parsed, *c.scope);
            EXPECT_EQ(scope_text(*c.scope), c.text);
        } else {
            ASSERT_FALSE(parsed.ok()) << c.text;
            EXPECT_EQ(parsed.error().display(), "invalid scope: " + c.text);
        }
    }
}

}  // namespace
}  // namespace zelk::activation
