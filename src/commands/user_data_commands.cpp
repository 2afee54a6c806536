/*
 * Serves the per-font user data: favourites, sample texts and the recently viewed list. Handlers
 * read their arguments first and then pass one store call to locked(), which holds the catalog
 * lock for just that call. Replies are therefore built, and the sync step after a favourite
 * changes is run, with the lock released.
 */
#include "commands/user_data_commands.h"

#include <algorithm>
#include <limits>

#include "db/user_data.h"

namespace zelk::commands {
namespace {

constexpr std::uint64_t kDefaultRecentLimit = 50;

// Runs `work` on the locked connection and releases the lock before answering.
template <typename Work>
auto locked(CommandContext& c, Work&& work) {
    auto guard = c.db().conn();
    // The plain auto return type yields a value, never a reference, so the result does not refer
    // to the guard that is destroyed here.
    return work(*guard);
}

Json ids_to_json(std::vector<std::string> ids) {
    Json out = Json::array();
    // The list was taken by value, so its strings can be moved into the reply instead of copied.
    for (auto& id : ids) out.push_back(std::move(id));
    return out;
}

Result<Json> toggle_favorite(CommandContext& c) {
    auto font_id = c.arg<std::string>("fontId");
    ZELK_TRY(bool now_favorite, locked(c, [&](db::Connection& conn) { return db::toggle_favorite(conn, font_id); }));
    // Reached only when the toggle succeeded, since ZELK_TRY returns on an error; the guard inside
    // locked() is already gone.
    c.sync_after_change();
    return Json(now_favorite);
}

Result<Json> is_favorite(CommandContext& c) {
    auto font_id = c.arg<std::string>("fontId");
    ZELK_TRY(bool favorite, locked(c, [&](db::Connection& conn) { return db::is_favorite(conn, font_id); }));
    return Json(favorite);
}

Result<Json> list_favorites(CommandContext& c) {
    ZELK_TRY(auto ids, locked(c, [](db::Connection& conn) { return db::favorite_ids(conn); }));
    return ids_to_json(std::move(ids));
}

Result<Json> set_sample_text(CommandContext& c) {
    auto font_id = c.arg<std::string>("fontId");
    auto text = c.arg<std::string>("text");
    ZELK_CHECK(locked(c, [&](db::Connection& conn) { return db::set_sample_text(conn, font_id, text); }));
    return Json(nullptr);
}

Result<Json> get_sample_text(CommandContext& c) {
    auto font_id = c.arg<std::string>("fontId");
    ZELK_TRY(auto text, locked(c, [&](db::Connection& conn) { return db::sample_text(conn, font_id); }));
    // The test is for presence, not length: a stored empty text is answered as "", and null means
    // there is none.
    return text ? Json(std::move(*text)) : Json(nullptr);
}

Result<Json> mark_font_viewed(CommandContext& c) {
    auto font_id = c.arg<std::string>("fontId");
    ZELK_CHECK(locked(c, [&](db::Connection& conn) { return db::mark_font_viewed(conn, font_id); }));
    return Json(nullptr);
}

Result<Json> list_recently_viewed(CommandContext& c) {
    // Only a missing limit becomes 50; an explicit 0 is passed on as 0.
    auto limit = c.opt_arg<std::uint64_t>("limit").value_or(kDefaultRecentLimit);
    // Beyond the signed range every row fits anyway.
    auto bound = static_cast<std::int64_t>(std::min<std::uint64_t>(limit, std::numeric_limits<std::int64_t>::max()));
    // The bound is never negative here: a limit of 2^63 was cut to 2^63 - 1 before the cast, which
    // would otherwise have wrapped it below zero.
    ZELK_TRY(auto ids, locked(c, [&](db::Connection& conn) { return db::recently_viewed_ids(conn, bound); }));
    return ids_to_json(std::move(ids));
}

}  // namespace

void register_user_data_commands(Dispatcher& d) {
    d.add("toggle_favorite", toggle_favorite);
    d.add("is_favorite", is_favorite);
    d.add("list_favorites", list_favorites);
    d.add("set_sample_text", set_sample_text);
    d.add("get_sample_text", get_sample_text);
    d.add("mark_font_viewed", mark_font_viewed);
    d.add("list_recently_viewed", list_recently_viewed);
}

}  // namespace zelk::commands
