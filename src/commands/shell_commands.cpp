/*
 * Registers two small commands: one answers with a fixed text, the other with the app data folder,
 * or an error when that folder is unavailable.
 */
#include "commands/shell_commands.h"

namespace zelk::commands {

void register_shell_commands(Dispatcher& d) {
    d.add("ping", [](CommandContext&) -> Result<Json> { return Json(kPingReply); });
    d.add("get_log_path", [](CommandContext& c) -> Result<Json> {
        const auto& dir = c.app().app_data_dir;
        if (!dir.ok()) return AppError::message("app data dir unavailable: " + dir.error().display());
        return base::json_lossy_text(dir.value().string());
    });
}

}  // namespace zelk::commands
