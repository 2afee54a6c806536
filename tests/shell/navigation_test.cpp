#include "shell/navigation.h"

#include <gtest/gtest.h>

namespace zelk::shell {
namespace {

TEST(Navigation, OnlyTheAppOriginLoadsInside) {
    using enum NavigationChoice;
    struct Case {
        const char* uri;
        bool new_window;
        NavigationChoice choice;
    } cases[] = {
        {"zelk://localhost/", false, LoadInApp},
        {"zelk://localhost/index.html", false, LoadInApp},
        {"zelk://localhost", false, LoadInApp},
        {"zelk://localhost.evil/", false, Ignore},
        {"zelk://localhost/", true, Ignore},
        {"https://example.com/", false, OpenInBrowser},
        {"HTTP://example.com/", true, OpenInBrowser},
        {"file:///etc/passwd", false, Ignore},
        {"asset://localhost/%2Fa.ttf", false, Ignore},
        {"about:blank", false, Ignore},
        {"javascript:alert(1)", true, Ignore},
        {"", false, Ignore},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_navigation(c.uri, c.new_window), c.choice) << c.uri;
}

}  // namespace
}  // namespace zelk::shell
