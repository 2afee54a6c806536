/*
 * Checks startup_hint against a table of error texts, matching the start of each hint, and pins
 * two exit codes.
 */
#include "app/startup_hints.h"

#include <gtest/gtest.h>

namespace zelk::app {
namespace {

TEST(StartupHints, ChoosesAtMostOneHint) {
    const std::string locked = "HINT: WebView2 reports the user-data-folder is locked.";
    const std::string invalid = "HINT: WebView2 reports an invalid argument during creation.";
    // A null hint means none is expected. The text holding both codes must give the locked hint,
    // so that one wins; bare 800700aa matches in lower case but not in upper case.
    struct Case {
        const char* error;
        const std::string* hint;
    } cases[] = {
        {"failed: 0x800700AA", &locked},
        {"code 800700aa then 80070057", &locked},
        {"HRESULT 800700AA without prefix", nullptr},
        {"0x80070057", &invalid},
        {"E_INVALIDARG 80070057", &invalid},
        {"0X80070057", &invalid},
        {"unrelated", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto hint = startup_hint(c.error);
        if (!c.hint) {
            EXPECT_FALSE(hint) << c.error;
        } else {
            ASSERT_TRUE(hint) << c.error;
            // Searching back from position 0 makes this a prefix test, so a hint may go on with
            // further text.
            EXPECT_EQ(hint->rfind(*c.hint, 0), 0u) << c.error;
        }
    }
}

TEST(StartupHints, ExitCodes) {
    EXPECT_EQ(kExitBuildFailed, 1);
    EXPECT_EQ(kExitContextPanicked, 101);
}

}  // namespace
}  // namespace zelk::app
