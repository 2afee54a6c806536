#include "commands/library_commands.h"

#include <algorithm>
#include <optional>

#include "activation/active_set.h"
#include "commands/activation_commands.h"

#include "db/deletion.h"
#include "db/font_json.h"
#include "db/font_store.h"
#include "db/library_stats.h"
#include "db/queries.h"
#include "font_cache/font_cache.h"
#include "platform/reveal.h"
#include "tray/refresh.h"

namespace zelk::commands {
namespace {

constexpr std::int64_t kDefaultListLimit = 500;
constexpr std::int64_t kMaxListLimit = 50000;

// Only a category's exact stored text filters; any other text lists every category.
std::optional<db::FontCategory> exact_category(const std::string& text) {
    for (auto c : {db::FontCategory::Serif, db::FontCategory::SansSerif, db::FontCategory::Display,
                   db::FontCategory::Handwriting, db::FontCategory::Monospace})
        if (db::to_text(c) == text) return c;
    return std::nullopt;
}

// Lists can reach 50,000 records: their JSON text is written directly.
Result<std::string> list_fonts(CommandContext& c) {
    db::FontFilter filter;
    // Arguments are read in this order, so the first bad one is the one reported.
    filter.query = c.opt_arg<std::string>("query");
    if (auto category = c.opt_arg<std::string>("category")) filter.category = exact_category(*category);
    filter.family = c.opt_arg<std::string>("family");
    auto license_type = c.opt_arg<std::string>("licenseType");
    if (license_type && !license_type->empty()) filter.license_type = std::move(license_type);
    auto limit = c.opt_arg<std::int64_t>("limit");
    filter.limit = limit ? std::clamp<std::int64_t>(*limit, 1, kMaxListLimit) : kDefaultListLimit;
    auto offset = c.opt_arg<std::int64_t>("offset");
    filter.offset = offset && *offset > 0 ? *offset : 0;
    base::FilePresence files;
    auto conn = c.db().conn();
    return db::query_fonts_json(*conn, filter, &files);
}

Result<std::string> get_font(CommandContext& c) {
    auto id = c.arg<std::string>("id");
    auto font = [&] {
        auto guard = c.db().conn();
        return db::get_font_by_id(*guard, id);
    }();
    if (!font.ok()) return font.take_error();
    base::FilePresence files;
    return db::font_json_text(font.value(), &files);
}

Result<Json> library_stats(CommandContext& c) {
    auto stats = [&] {
        auto guard = c.db().conn();
        return db::library_stats(*guard);
    }();
    if (!stats.ok()) return stats.take_error();
    return db::to_json(stats.value());
}

Result<Json> list_families(CommandContext& c) {
    auto families = [&] {
        auto guard = c.db().conn();
        return db::family_counts(*guard);
    }();
    if (!families.ok()) return families.take_error();
    Json out = Json::array();
    for (auto& [name, count] : families.value()) out.push_back(Json::array({std::move(name), count}));
    return out;
}

// Every active font leaves with the catalog, so all are unloaded and their rows go with the
// fonts' rows: once the catalog is empty, nothing could reach a permanent font's link again.
Result<Json> clear_library(CommandContext& c) {
    ZELK_TRY(auto active, activation::active_set(c.db(), c.registry()));
    ZELK_CHECK(unload_activations(c, active));
    {
        auto guard = c.db().conn();
        ZELK_TRY(auto tx, db::Transaction::begin(*guard));
        ZELK_CHECK(db::clear_library(*guard));
        ZELK_CHECK(db::delete_activation_rows(*guard, active));
        ZELK_CHECK(tx.commit());
        font_cache::invalidate_all();
    }
    tray::refresh_menu(c.state());
    return Json(nullptr);
}

// A font leaves the catalog unloaded: once its row is gone, no command could reach its link or
// registration any more.
Result<Json> delete_font(CommandContext& c) {
    auto id = c.arg<std::string>("id");
    ZELK_CHECK(unload_activations(c, {id}));
    {
        auto guard = c.db().conn();
        ZELK_CHECK(db::delete_font(*guard, id));
        font_cache::invalidate(id);
    }
    tray::refresh_menu(c.state());
    return Json(nullptr);
}

Result<Json> delete_fonts(CommandContext& c) {
    auto ids = c.arg<std::vector<std::string>>("ids");
    if (ids.empty()) return Json(0);
    ZELK_CHECK(unload_activations(c, ids));
    auto deleted = [&] {
        auto guard = c.db().conn();
        return db::delete_fonts(*guard, ids);
    }();
    tray::refresh_menu(c.state());
    if (!deleted.ok()) return deleted.take_error();
    for (const auto& id : ids) font_cache::invalidate(id);
    return Json(deleted.value());
}

Result<Json> reveal_in_explorer(CommandContext& c) {
    auto path = c.arg<std::string>("path");
    auto shown = platform::reveal_path(path);
    if (!shown.ok()) return AppError::message("reveal failed: " + shown.error().display());
    return Json(nullptr);
}

}  // namespace

void register_library_commands(Dispatcher& d) {
    d.add_text("list_fonts", list_fonts);
    d.add_text("get_font", get_font);
    d.add("library_stats", library_stats);
    d.add("list_families", list_families);
    d.add("clear_library", clear_library);
    d.add("delete_font", delete_font);
    d.add("delete_fonts", delete_fonts);
    d.add("reveal_in_explorer", reveal_in_explorer);
}

}  // namespace zelk::commands
