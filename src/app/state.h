#pragma once
// Shared application state handed to command bodies.
#include <filesystem>
#include <memory>

#include "app/error.h"
#include "platform/asset_scope.h"
#include "platform/events.h"
#include "security/https_client.h"

namespace zelk::db {
class Db;
}
namespace zelk::activation {
class Registry;
}

namespace zelk::app {

// What every command may reach: the application's folders, the event channel and the
// asset-protocol scope.
struct AppHandle {
    Result<std::filesystem::path> app_data_dir = AppError::message("app data dir not resolved");
    std::filesystem::path log_dir;
    std::filesystem::path config_dir;
    std::filesystem::path resources_dir;
    std::shared_ptr<platform::EventSink> events;
    std::shared_ptr<platform::AssetScope> asset_scope = std::make_shared<platform::AssetScope>();
    // How network requests reach the outside services; empty in the app.
    security::Transport transport;

    void emit(std::string_view name, const Json& payload) const {
        if (events) events->emit(name, payload);
    }
};

// Registered state; a null member is state that was never registered.
struct AppState {
    AppHandle app;
    std::shared_ptr<db::Db> db;
    std::shared_ptr<activation::Registry> registry;
};

}  // namespace zelk::app
