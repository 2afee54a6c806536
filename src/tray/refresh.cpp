#include "tray/refresh.h"

#include <mutex>

namespace zelk::tray {
namespace {

std::mutex g_hook_mutex;
RefreshHook& hook_slot() {
    static RefreshHook hook;
    return hook;
}

}  // namespace

void set_refresh_hook(RefreshHook hook) {
    std::lock_guard lock(g_hook_mutex);
    hook_slot() = std::move(hook);
}

void refresh_menu(commands::AppState& state) {
    RefreshHook hook;
    {
        std::lock_guard lock(g_hook_mutex);
        hook = hook_slot();
    }
    // Called outside the slot's lock: the hook takes the catalog lock itself.
    if (hook) hook(state);
}

}  // namespace zelk::tray
