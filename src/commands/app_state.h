#pragma once
// Shared application state handed to command bodies.
#include <functional>
#include <memory>

#include "platform/app_handle.h"

namespace zelk::db {
class Db;
}
namespace zelk::activation {
class Registry;
}

namespace zelk::commands {

// Runs after every successful change of the user's organisation data, with the catalog lock
// released. Empty: nothing runs.
using SyncHook = std::function<void(db::Db&)>;

// Registered state; a null member is state that was never registered.
struct AppState {
    platform::AppHandle app;
    std::shared_ptr<db::Db> db;
    std::shared_ptr<activation::Registry> registry;
    SyncHook sync_hook;
};

}  // namespace zelk::commands
