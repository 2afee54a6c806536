/*
 * Handles the tag commands: each reads its arguments, runs one store call on a locked connection
 * and turns the result into JSON. Creating, deleting and applying tags do the store call inside a
 * lambda, so the guard is destroyed before sync_after_change runs; the sync hook takes the same
 * lock itself. A failed store call returns its error before that step.
 */
#include "commands/tag_commands.h"


namespace zelk::commands {
namespace {

Result<Json> list_tags(CommandContext& c) {
    auto guard = c.db().conn();
    ZELK_TRY(auto tags, db::list_tags(*guard));
    return reply_tags(tags);
}

Result<Json> create_tag(CommandContext& c) {
    auto name = c.arg<std::string>("name");
    auto color = c.opt_arg<std::string>("color");
    auto id = [&] {
        auto guard = c.db().conn();
        // A view into color, which is declared outside the lambda and so outlives the call;
        // without a color it stays empty and ensure_tag gets nullopt.
        std::optional<std::string_view> colour;
        if (color) colour = *color;
        return db::ensure_tag(*guard, name, colour);
    }();
    if (!id.ok()) return id.take_error();
    // Also when the name existed already: the push compares the data itself.
    c.sync_after_change();
    return Json(id.value());
}

Result<Json> delete_tag(CommandContext& c) {
    auto id = c.arg<std::int64_t>("id");
    // The lambda's end releases the lock. Moving the guard out into the function's scope would
    // keep it held during sync_after_change.
    Status done = [&] {
        auto guard = c.db().conn();
        return db::delete_tag(*guard, id);
    }();
    if (!done.ok()) return done.take_error();
    c.sync_after_change();
    // A default Json is null, the reply for success without data.
    return Json();
}

Result<Json> apply_tag(CommandContext& c) {
    auto tag_id = c.arg<std::int64_t>("tagId");
    auto font_id = c.arg<std::string>("fontId");
    Status done = [&] {
        auto guard = c.db().conn();
        return db::insert_font_tag(*guard, tag_id, font_id);
    }();
    if (!done.ok()) return done.take_error();
    c.sync_after_change();
    return Json();
}

Result<Json> apply_tag_to_fonts(CommandContext& c) {
    auto tag_id = c.arg<std::int64_t>("tagId");
    auto font_ids = c.arg<std::vector<std::string>>("fontIds");
    auto added = [&] {
        auto guard = c.db().conn();
        return db::apply_tag_to_fonts(*guard, tag_id, font_ids);
    }();
    if (!added.ok()) return added.take_error();
    c.sync_after_change();
    // Answers with the value the store call returned, so the caller gets a result for the whole
    // batch and not one per font.
    return Json(added.value());
}

Result<Json> remove_tag(CommandContext& c) {
    auto tag_id = c.arg<std::int64_t>("tagId");
    auto font_id = c.arg<std::string>("fontId");
    auto guard = c.db().conn();
    ZELK_CHECK(db::remove_font_tag(*guard, tag_id, font_id));
    return Json();
}

Result<Json> remove_tag_from_fonts(CommandContext& c) {
    auto tag_id = c.arg<std::int64_t>("tagId");
    auto font_ids = c.arg<std::vector<std::string>>("fontIds");
    auto guard = c.db().conn();
    // The guard lives until the function returns, so the reply is built with the lock still held.
    ZELK_TRY(auto removed, db::remove_tag_from_fonts(*guard, tag_id, font_ids));
    return Json(removed);
}

Result<Json> list_tags_for_font(CommandContext& c) {
    auto font_id = c.arg<std::string>("fontId");
    auto guard = c.db().conn();
    ZELK_TRY(auto tags, db::list_tags_for_font(*guard, font_id));
    return reply_tags(tags);
}

}  // namespace

Json reply_tags(const std::vector<db::Tag>& tags) {
    // Starts as an array, since a default Json would answer null for an empty list; no tags give
    // [].
    Json out = Json::array();
    for (const auto& t : tags) out.push_back(db::tag_to_json(t));
    return out;
}

void register_tag_commands(Dispatcher& d) {
    d.add("list_tags", list_tags);
    d.add("create_tag", create_tag);
    d.add("delete_tag", delete_tag);
    d.add("apply_tag", apply_tag);
    d.add("apply_tag_to_fonts", apply_tag_to_fonts);
    d.add("remove_tag", remove_tag);
    d.add("remove_tag_from_fonts", remove_tag_from_fonts);
    d.add("list_tags_for_font", list_tags_for_font);
}

}  // namespace zelk::commands
