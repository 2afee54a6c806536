#include "commands/collection_commands.h"

#include "activation/scope.h"
#include "commands/activation_commands.h"
#include "db/collections.h"
#include "db/font_json.h"

namespace zelk::commands {
namespace {

// Replies null after a change, running the sync hook only when the change succeeded.
Result<Json> null_after_change(CommandContext& c, Status done) {
    if (!done.ok()) return done.take_error();
    c.sync_after_change();
    return Json();
}

Result<Json> list_collections(CommandContext& c) {
    auto parent_id = c.opt_arg<std::int64_t>("parentId");
    auto guard = c.db().conn();
    ZELK_TRY(auto collections, db::list_collections(*guard, parent_id));
    Json out = Json::array();
    for (const auto& col : collections) out.push_back(db::collection_to_json(col));
    return out;
}

Result<Json> create_collection(CommandContext& c) {
    auto name = c.arg<std::string>("name");
    auto type = c.arg<std::string>("collectionType");
    auto rule_json = c.opt_arg<std::string>("ruleJson");
    auto parent_id = c.opt_arg<std::int64_t>("parentId");
    std::optional<std::string_view> rule;
    if (rule_json) rule = *rule_json;
    auto id = [&] {
        auto guard = c.db().conn();
        return db::insert_collection(*guard, name, type, rule, parent_id);
    }();
    if (!id.ok()) return id.take_error();
    c.sync_after_change();
    return Json(id.value());
}

Result<Json> rename_collection(CommandContext& c) {
    auto id = c.arg<std::int64_t>("id");
    auto name = c.arg<std::string>("name");
    Status done = [&]() -> Status {
        auto guard = c.db().conn();
        return db::rename_collection(*guard, id, name);
    }();
    return null_after_change(c, std::move(done));
}

Result<Json> delete_collection(CommandContext& c) {
    auto id = c.arg<std::int64_t>("id");
    Status done = [&]() -> Status {
        auto guard = c.db().conn();
        return db::delete_collection(*guard, id);
    }();
    return null_after_change(c, std::move(done));
}

Result<Json> add_font_to_collection(CommandContext& c) {
    auto collection_id = c.arg<std::int64_t>("collectionId");
    auto font_id = c.arg<std::string>("fontId");
    Status done = [&]() -> Status {
        auto guard = c.db().conn();
        ZELK_CHECK(db::insert_collection_font(*guard, collection_id, font_id));
        return base::ok_status();
    }();
    return null_after_change(c, std::move(done));
}

Result<Json> add_fonts_to_collection(CommandContext& c) {
    auto collection_id = c.arg<std::int64_t>("collectionId");
    auto font_ids = c.arg<std::vector<std::string>>("fontIds");
    if (font_ids.empty()) return Json(0);
    Status done = [&]() -> Status {
        auto guard = c.db().conn();
        ZELK_TRY(auto tx, db::Transaction::begin(*guard));
        for (const auto& font_id : font_ids) ZELK_CHECK(db::insert_collection_font(*guard, collection_id, font_id));
        return tx.commit();
    }();
    if (!done.ok()) return done.take_error();
    c.sync_after_change();
    // The length of the list, members already present and repeats included.
    return Json(font_ids.size());
}

Result<Json> remove_font_from_collection(CommandContext& c) {
    auto collection_id = c.arg<std::int64_t>("collectionId");
    auto font_id = c.arg<std::string>("fontId");
    auto guard = c.db().conn();
    ZELK_CHECK(db::delete_collection_font(*guard, collection_id, font_id));
    return Json();
}

// A collection may hold the whole catalog, so the reply is written as text directly.
Result<std::string> list_collection_fonts(CommandContext& c) {
    auto collection_id = c.arg<std::int64_t>("collectionId");
    auto guard = c.db().conn();
    ZELK_TRY(auto collection, db::get_collection(*guard, collection_id));
    ZELK_TRY(auto fonts, db::collection_fonts(*guard, collection));
    base::FilePresence files;
    return db::fonts_json_text(fonts, &files);
}

// Every font the collection holds now, in its listing order, activated as activate_fonts does.
Result<Json> activate_collection(CommandContext& c) {
    auto collection_id = c.arg<std::int64_t>("collectionId");
    auto scope_text = c.arg<std::string>("scope");
    ZELK_TRY(auto scope, activation::parse_scope(scope_text));
    std::vector<std::pair<std::string, std::string>> fonts;
    {
        auto guard = c.db().conn();
        ZELK_TRY(auto collection, db::get_collection(*guard, collection_id));
        ZELK_TRY(auto records, db::collection_fonts(*guard, collection));
        for (auto& font : records) fonts.emplace_back(std::move(font.id), std::move(font.path));
    }
    ZELK_TRY(auto count, activate_font_paths(c, fonts, scope));
    return Json(count);
}

}  // namespace

void register_collection_commands(Dispatcher& d) {
    d.add("list_collections", list_collections);
    d.add("create_collection", create_collection);
    d.add("rename_collection", rename_collection);
    d.add("delete_collection", delete_collection);
    d.add("add_font_to_collection", add_font_to_collection);
    d.add("add_fonts_to_collection", add_fonts_to_collection);
    d.add("remove_font_from_collection", remove_font_from_collection);
    d.add_text("list_collection_fonts", list_collection_fonts);
    d.add("activate_collection", activate_collection);
}

}  // namespace zelk::commands
