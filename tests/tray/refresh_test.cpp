/*
 * Checks that refresh_menu passes the caller's own state to the installed hook, and does nothing
 * while none is set.
 */
#include "tray/refresh.h"

#include <gtest/gtest.h>

#include "commands/app_state.h"

namespace zelk::tray {
namespace {

TEST(TrayRefresh, CallsTheInstalledHookOnly) {
    commands::AppState state;
    refresh_menu(state);  // no tray: nothing happens
    int calls = 0;
    set_refresh_hook([&](commands::AppState& s) {
        EXPECT_EQ(&s, &state);
        ++calls;
    });
    refresh_menu(state);
    refresh_menu(state);
    // The hook refers to this test's locals, so it must be removed before they go away.
    set_refresh_hook({});
    refresh_menu(state);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace zelk::tray
