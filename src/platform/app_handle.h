#pragma once
// What every command may reach of the application: its folders, the event channel and the
// asset-protocol scope.
#include <filesystem>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "base/json.h"
#include "platform/asset_scope.h"
#include "platform/events.h"
#include "security/https_client.h"

namespace zelk::platform {

struct AppHandle {
    Result<std::filesystem::path> app_data_dir = AppError::message("app data dir not resolved");
    std::filesystem::path log_dir;
    std::filesystem::path config_dir;
    std::filesystem::path resources_dir;
    std::shared_ptr<EventSink> events;
    std::shared_ptr<AssetScope> asset_scope = std::make_shared<AssetScope>();
    // How network requests reach the outside services; empty in the app.
    security::Transport transport;

    void emit(std::string_view name, const Json& payload) const {
        if (events) events->emit(name, payload);
    }
};

}  // namespace zelk::platform
