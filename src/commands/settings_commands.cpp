#include "commands/settings_commands.h"

#include "db/settings.h"
#include "platform/secret_key.h"
#include "security/secret_box.h"

namespace zelk::commands {
namespace {

// The user's paid key for the identification service never sits in the catalog in clear.
constexpr std::string_view kSealedSetting = "fontIdApiKey";

Result<std::string> value_to_store(std::string_view key, std::string value) {
    if (key != kSealedSetting || value.empty()) return value;
    ZELK_TRY(auto secret, platform::user_secret_key());
    return security::seal_secret(secret.key, key, value);
}

// A value stored before sealing began is answered as it is.
Result<std::string> value_to_answer(std::string_view key, std::string stored) {
    if (key != kSealedSetting || !security::is_sealed(stored)) return stored;
    ZELK_TRY(auto secret, platform::user_secret_key());
    return security::open_secret(secret.key, key, stored);
}

Result<Json> get_setting(CommandContext& c) {
    auto key = c.arg<std::string>("key");
    auto value = [&] {
        auto guard = c.db().conn();
        return db::get_setting(*guard, key);
    }();
    if (!value.ok()) return value.take_error();
    if (!value.value()) return Json(nullptr);
    ZELK_TRY(auto answer, value_to_answer(key, std::move(*value.value())));
    return Json(std::move(answer));
}

// The payload is {"input": {"key": ..., "value": ...}}; other members are ignored.
Result<Json> set_setting(CommandContext& c) {
    auto input = c.arg<Json>("input");
    auto key = c.field<std::string>("input", input, "key");
    ZELK_TRY(auto value, value_to_store(key, c.field<std::string>("input", input, "value")));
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
