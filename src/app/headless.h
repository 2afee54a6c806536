#pragma once
// The state a command needs, set up without a window: what zelk-cli and tests drive.
#include <filesystem>
#include <memory>

#include "commands/app_state.h"

namespace zelk::app {

// `data_dir` stands for the application-data folder (created when missing); the catalog is
// `data_dir/zelk.db`, logs go to `data_dir/logs`.
Result<commands::AppState> make_headless_state(const std::filesystem::path& data_dir,
                                     std::shared_ptr<platform::EventSink> events);

}  // namespace zelk::app
