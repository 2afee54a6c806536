#include "app/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/headless.h"
#include "support/temp_dir.h"

namespace zelk::app {
namespace {

// Which names exist is the page's declaration's business: the front end's unit suite holds it to
// `zelk-cli commands` in both directions.
TEST(CommandTable, RegisteredNamesAreRoutedOnlyByTheirExactSpelling) {
    test::TempDir dir;
    auto state = make_headless_state(dir.path(), nullptr).value();
    auto dispatcher = build_dispatcher();
    ASSERT_FALSE(dispatcher.names().empty());
    for (const auto& name : dispatcher.names()) {
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        for (const std::string& variant : {upper, name + " ", " " + name, name + "s"}) {
            if (dispatcher.has(variant)) continue;  // delete_font + "s" is a command of its own
            auto reply = dispatcher.invoke(variant, Json::object(), state);
            EXPECT_EQ(reply.error_text, "Command " + variant + " not found");
        }
    }
}

}  // namespace
}  // namespace zelk::app
