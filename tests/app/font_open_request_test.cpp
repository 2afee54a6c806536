#include "app/font_open_request.h"

#include <gtest/gtest.h>

namespace zelk::app {
namespace {

TEST(FontOpenRequest, PicksTheFirstFontArgumentExactlyAsGiven) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> expected;
    } cases[] = {
        {{"zelk", "C:\\f\\A.TTF", "C:\\f\\b.otf"}, "C:\\f\\A.TTF"},
        {{"zelk", "a.woff2.bak", ".ttf", "README"}, std::nullopt},
        {{"zelk", "fonts\\x.ttf"}, "fonts\\x.ttf"},
        {{"zelk", "/home/u/x.Woff2"}, "/home/u/x.Woff2"},
        {{"zelk", "dir.ttf/readme", "c.ttc"}, "c.ttc"},
        {{"zelk", "x."}, std::nullopt},
        {{"/usr/bin/font.ttf"}, std::nullopt},
        {{}, std::nullopt},
        {{"zelk", "--flag", "a.otf"}, "a.otf"},
        {{"zelk", "a.woff"}, "a.woff"},
    };
    for (const auto& c : cases) EXPECT_EQ(font_open_argument(c.args), c.expected) << ::testing::PrintToString(c.args);
}

}  // namespace
}  // namespace zelk::app
