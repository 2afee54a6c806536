#include "commands/settings_commands.h"

#include "commands/sync_commands.h"
#include "db/settings.h"
#include "platform/secret_key.h"
#include "security/secret_box.h"
#include "sync_engine/folder_sync.h"

namespace zelk::commands {
namespace {

// The user's paid key for the identification service never sits in the catalog in clear.
constexpr std::string_view kSealedSetting = "fontIdApiKey";

Result<std::string> value_to_store(std::string_view key, std::string value) {
    if (key != kSealedSetting || value.empty()) return value;
    ZELK_TRY(auto secret, platform::user_secret_key());
    return security::seal_secret(secret.key, key, value);
}

// Settings that name a place the product writes to, and the command that guards each: a page
// script must not point the product's writes somewhere the write-path guard would refuse.
struct GuardedSetting {
    std::string_view key;
    std::string_view command;
};
constexpr GuardedSetting kGuardedSettings[] = {
    {sync_engine::kFolderKey, kEnableSyncCommand},
};

Status refuse_guarded_setting(std::string_view key) {
    for (const auto& guarded : kGuardedSettings) {
        if (key == guarded.key) {
            return AppError::message("the setting \"" + std::string(key) + "\" names a folder ZELK writes to; set it with " +
                                     std::string(guarded.command));
        }
    }
    return base::ok_status();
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
    ZELK_CHECK(refuse_guarded_setting(key));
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
