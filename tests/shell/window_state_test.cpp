#include "shell/window_state.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace zelk::shell {
namespace {

TEST(WindowState, RoundTripKeepsOtherWindows) {
    test::TempDir tmp;
    auto file = tmp / "config" / kWindowStateFile;
    EXPECT_FALSE(load_window_state(file, "main"));
    WindowGeometry g{10, -20, 1500, 950, true, true, false, false};
    ASSERT_TRUE(save_window_state(file, "main", g));
    ASSERT_TRUE(save_window_state(file, "other", {1, 2, 3, 4}));
    auto back = load_window_state(file, "main");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, 10);
    EXPECT_EQ(back->y, -20);
    EXPECT_EQ(back->width, 1500);
    EXPECT_EQ(back->height, 950);
    EXPECT_TRUE(back->maximized);
    EXPECT_EQ(load_window_state(file, "other")->width, 3);
}

TEST(WindowState, UnreadableRecordsAreIgnored) {
    test::TempDir tmp;
    auto file = tmp / kWindowStateFile;
    for (const char* text : {"not json", "[]", R"({"main": 3})", R"({"main": {"x": 1, "y": 2, "width": 0, "height": 5}})",
                             R"({"main": {"x": "1", "y": 2, "width": 10, "height": 5}})"}) {
        std::ofstream(file) << text;
        EXPECT_FALSE(load_window_state(file, "main")) << text;
    }
    // A broken file is replaced on the next save rather than blocking it.
    ASSERT_TRUE(save_window_state(file, "main", {0, 0, 100, 100}));
    EXPECT_TRUE(load_window_state(file, "main"));
}

}  // namespace
}  // namespace zelk::shell
