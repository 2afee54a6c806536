#include "commands/settings_commands.h"

#include "db/settings.h"

namespace zelk::commands {
namespace {

Result<Json> get_setting(CommandContext& c) {
    auto key = c.arg<std::string>("key");
    auto value = [&] {
        auto guard = c.db().conn();
        return db::get_setting(*guard, key);
    }();
    if (!value.ok()) return value.take_error();
    return value.value() ? Json(std::move(*value.value())) : Json(nullptr);
}

// The payload is {"input": {"key": ..., "value": ...}}; other members are ignored.
Result<Json> set_setting(CommandContext& c) {
    auto input = c.arg<Json>("input");
    auto key = c.field<std::string>("input", input, "key");
    auto value = c.field<std::string>("input", input, "value");
    auto guard = c.db().conn();
    ZELK_CHECK(db::set_setting(*guard, key, value));
    return Json(nullptr);
}

}  // namespace

void register_settings_commands(Dispatcher& d) {
    d.add("get_setting", get_setting);
    d.add("set_setting", set_setting);
}

}  // namespace zelk::commands
