#pragma once
// export_user_data: the user's organisation data saved as a document wherever the user chooses.
#include <string_view>

#include "base/json.h"
#include "commands/command.h"

namespace zelk::commands {

// The path is guarded before the catalog is locked. The backup is replaced whole or not at all.
Result<Json> export_user_data(db::Db& db, std::string_view path);

void register_user_data_backup_commands(Dispatcher& d);

}  // namespace zelk::commands
