#include "commands/library_commands.h"

#include "platform/reveal.h"

namespace zelk::commands {
namespace {

Result<Json> reveal_in_explorer(CommandContext& c) {
    auto path = c.arg<std::string>("path");
    auto shown = platform::reveal_path(path);
    if (!shown.ok()) return AppError::message("reveal failed: " + shown.error().display());
    return Json(nullptr);
}

}  // namespace

void register_library_commands(Dispatcher& d) {
    d.add("reveal_in_explorer", reveal_in_explorer);
}

}  // namespace zelk::commands
