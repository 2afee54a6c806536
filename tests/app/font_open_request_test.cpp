/*
 * Checks how a font path is picked from a launch's arguments and handed to the window. The first
 * table tests the choice alone, as a plain function of the argument list. The second sends similar
 * lists through the forwarding call with a recording event sink and a counting callback, so it
 * sees both what was emitted and how often the window was presented.
 */
#include "app/font_open_request.h"

#include <gtest/gtest.h>

namespace zelk::app {
namespace {

// The first argument is the program itself, so "/usr/bin/font.ttf" alone yields nothing. The
// extension matches in either case, and the path comes back with its spelling untouched.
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
        {{"zelk", "/Library/Fonts/Old.DFONT"}, "/Library/Fonts/Old.DFONT"},  // the scan accepts it too
    };
    for (const auto& c : cases) EXPECT_EQ(font_open_argument(c.args), c.expected) << ::testing::PrintToString(c.args);
}

}  // namespace
}  // namespace zelk::app

namespace zelk::app {
namespace {

struct RecordingEvents final : platform::EventSink {
    std::vector<std::pair<std::string, Json>> seen;
    // The name is copied into a string because a string_view does not own its characters.
    void emit(std::string_view name, const Json& payload) override { seen.emplace_back(std::string(name), payload); }
};

TEST(FontOpenRequest, ForwardSendsOnceAndAlwaysPresents) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> sent;
    } cases[] = {
        {{"zelk", "C:\\f\\A.TTF", "C:\\f\\b.otf"}, "C:\\f\\A.TTF"},
        {{"zelk", "fonts/x.ttf"}, "fonts/x.ttf"},
        {{"zelk", "README"}, std::nullopt},
        {{"zelk"}, std::nullopt},
    };
    for (const auto& c : cases) {
        // A new sink for each case keeps one case's events out of the next count.
        auto events = std::make_shared<RecordingEvents>();
        platform::AppHandle app;
        app.events = events;
        int presented = 0;
        forward_font_open_request(app, c.args, "/elsewhere", [&] { ++presented; });
        // Holds for the lists without a font too.
        EXPECT_EQ(presented, 1);
        if (c.sent) {
            ASSERT_EQ(events->seen.size(), 1u);
            EXPECT_EQ(events->seen[0].first, kFontOpenRequestedEvent);
            EXPECT_EQ(events->seen[0].second, Json(*c.sent));
        } else {
            EXPECT_TRUE(events->seen.empty());
        }
    }
}

}  // namespace
}  // namespace zelk::app
