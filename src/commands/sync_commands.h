#pragma once
// Folder sync from the settings page: status, on and off, push and pull on request; and the push
// every organisation change runs.
#include <string_view>

#include "commands/command.h"

namespace zelk::commands {

// Pushes after an organisation change, under the catalog lock; a failure is only logged, so
// the command's answer never changes. A merge the push made first is announced after unlocking.
void sync_after_mutation(db::Db& db, const platform::AppHandle& app);

void register_sync_commands(Dispatcher& d);

// The one command that sets the sync folder; the settings commands send the page to it.
inline constexpr std::string_view kEnableSyncCommand = "enable_sync";

}  // namespace zelk::commands
