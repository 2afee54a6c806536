#include "commands/pairing_commands.h"

#include "pairing/cooccurrence.h"

namespace zelk::commands {

void register_pairing_commands(Dispatcher& d) {
    // Answers [pairs kept, lines skipped]; the pairs count from now on, in memory only.
    d.add("import_cooccurrence_csv", [](CommandContext& c) -> Result<Json> {
        auto path = c.arg<std::string>("path");
        ZELK_TRY(auto imported, pairing::import_cooccurrence_csv(path));
        return Json::array({imported.kept, imported.skipped});
    });
}

}  // namespace zelk::commands
