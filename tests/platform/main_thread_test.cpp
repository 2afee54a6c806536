#include "platform/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <glib.h>

namespace zelk::platform {
namespace {

// This thread plays the main thread: it owns the default context while the test runs.
class MainThread : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(g_main_context_acquire(g_main_context_default())); }
    void TearDown() override {
        close_main_thread_calls();
        while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
        g_main_context_release(g_main_context_default());
    }
    std::thread::id here_ = std::this_thread::get_id();
};

TEST_F(MainThread, RunsOnTheMainThreadAndWaits) {
    std::thread::id ran_on;
    EXPECT_TRUE(run_on_main_thread([&] { ran_on = std::this_thread::get_id(); }));
    EXPECT_EQ(ran_on, here_);  // called there: at once

    open_main_thread_calls();
    auto from_worker = std::async(std::launch::async, [&] {
        return run_on_main_thread([&] { ran_on = std::this_thread::get_id(); });
    });
    while (from_worker.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        g_main_context_iteration(nullptr, FALSE);
    EXPECT_TRUE(from_worker.get());
    EXPECT_EQ(ran_on, here_);
}

TEST_F(MainThread, DoesNothingOnceTheLoopHasEnded) {
    std::atomic<int> runs = 0;
    // Never opened: nothing is queued and nobody waits.
    EXPECT_FALSE(std::async(std::launch::async, [&] { return run_on_main_thread([&] { ++runs; }); }).get());

    open_main_thread_calls();
    auto waiting = std::async(std::launch::async, [&] { return run_on_main_thread([&] { ++runs; }); });
    while (!g_main_context_pending(nullptr)) std::this_thread::yield();
    close_main_thread_calls();  // the loop ends before the task's turn: the caller is released
    EXPECT_FALSE(waiting.get());
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace zelk::platform
