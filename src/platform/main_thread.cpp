#include "platform/main_thread.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include <glib.h>

namespace zelk::platform {
namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_open = false;

struct Call {
    std::function<void()> task;
    bool done = false;
};

}  // namespace

bool run_on_main_thread(const std::function<void()>& task) {
    if (g_main_context_is_owner(g_main_context_default())) {
        task();
        return true;
    }
    auto call = std::make_shared<Call>();
    call->task = task;
    {
        std::lock_guard lock(g_mutex);
        if (!g_open) return false;
    }
    auto* pending = new std::shared_ptr<Call>(call);
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
            auto& c = **static_cast<std::shared_ptr<Call>*>(p);
            {
                std::lock_guard lock(g_mutex);
                // A caller released by the close has gone: its task may reach freed state.
                if (!g_open) return G_SOURCE_REMOVE;
            }
            c.task();
            std::lock_guard lock(g_mutex);
            c.done = true;
            g_changed.notify_all();
            return G_SOURCE_REMOVE;
        },
        pending, [](gpointer p) { delete static_cast<std::shared_ptr<Call>*>(p); });
    std::unique_lock lock(g_mutex);
    g_changed.wait(lock, [&] { return call->done || !g_open; });
    return call->done;
}

void open_main_thread_calls() {
    std::lock_guard lock(g_mutex);
    g_open = true;
}

void close_main_thread_calls() {
    std::lock_guard lock(g_mutex);
    g_open = false;
    g_changed.notify_all();
}

}  // namespace zelk::platform
