#include "commands/duplicate_commands.h"

#include <algorithm>

#include "commands/activation_commands.h"
#include "db/db.h"
#include "db/duplicates.h"
#include "db/deletion.h"
#include "font_cache/font_cache.h"
#include "pairing/style_dups.h"
#include "tray/refresh.h"

namespace zelk::commands {
namespace {

Result<std::string> find_duplicates(db::Db& db) {
    base::FilePresence files;
    auto guard = db.conn();
    return db::exact_and_near_groups_text(*guard, &files);
}

Result<std::string> find_style_duplicates(db::Db& db) {
    ZELK_TRY(auto groups, pairing::find_style_duplicates(db));
    base::FilePresence files;
    return db::duplicate_groups_text(groups, &files);
}

// Dropped fonts are unloaded first, as deleting does: with their rows gone, nothing could reach
// their links or registrations any more. Their activation rows go with them; other rows stay.
Result<Json> keep_duplicate_winner(CommandContext& c, const std::string& keep_id, std::vector<std::string> remove_ids) {
    std::erase(remove_ids, keep_id);
    if (remove_ids.empty()) return Json(0);
    ZELK_CHECK(unload_activations(c, remove_ids));
    auto deleted = [&]() -> Result<std::int64_t> {
        auto guard = c.db().conn();
        ZELK_TRY(auto tx, db::Transaction::begin(*guard));
        ZELK_TRY(auto n, db::delete_font_rows(*guard, remove_ids));
        ZELK_CHECK(db::delete_activation_rows(*guard, remove_ids));
        ZELK_CHECK(tx.commit());
        return n;
    }();
    tray::refresh_menu(c.state());
    if (!deleted.ok()) return deleted.take_error();
    for (const auto& id : remove_ids) font_cache::invalidate(id);
    return Json(deleted.value());
}

}  // namespace

void register_duplicate_commands(Dispatcher& d) {
    // Answers can hold thousands of records: written as text directly.
    d.add_text("find_duplicates", [](CommandContext& c) { return find_duplicates(c.db()); });
    d.add_text("find_style_duplicates", [](CommandContext& c) { return find_style_duplicates(c.db()); });
    d.add("keep_duplicate_winner", [](CommandContext& c) {
        auto keep_id = c.arg<std::string>("keepId");
        auto remove_ids = c.arg<std::vector<std::string>>("removeIds");
        return keep_duplicate_winner(c, keep_id, std::move(remove_ids));
    });
}

}  // namespace zelk::commands
