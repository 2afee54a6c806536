#include "commands/activation_commands.h"

#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "activation/active_set.h"
#include "activation/earlier_permanent.h"
#include "activation/register.h"
#include "activation/registry.h"
#include "base/logging.h"
#include "db/activation_rows.h"
#include "db/font_store.h"
#include "platform/font_change.h"
#include "tray/refresh.h"

// The registry lock and the catalog lock are never held together here: registry operations
// run between catalog steps, and no font is loaded or unloaded under either lock.
namespace zelk::commands {
namespace {

using activation::ActivationScope;
using activation::ActiveFont;
using activation::Registry;

constexpr std::string_view kTarget = "zelk_app_lib::commands::activation";

using IdPaths = std::vector<std::pair<std::string, std::string>>;

// (id, path) in the order of `ids` for every id the catalog knows; the others drop out.
IdPaths resolve_font_paths(db::Connection& conn, const std::vector<std::string>& ids) {
    IdPaths out;
    for (const auto& id : ids) {
        auto font = db::get_font_by_id(conn, id);
        if (font.ok()) out.emplace_back(id, std::move(font.value().path));
    }
    return out;
}

// A replaced entry of another scope that fails to unload is only logged: the new load stands.
void register_loaded(Registry& registry, const std::string& id, ActiveFont font) {
    if (auto r = activation::register_activation(registry, id, std::move(font)); !r.ok()) {
        base::log_warn(kTarget, "deactivate {} failed: {}", id, r.error().display());
    }
}

Status record_batch(db::Db& db, const std::vector<std::string>& ids, ActivationScope scope) {
    auto conn = db.conn();
    ZELK_TRY(auto tx, db::Transaction::begin(*conn));
    for (const auto& id : ids) ZELK_CHECK(db::record_activation(*conn, id, activation::scope_text(scope)));
    return tx.commit();
}

Result<Json> activate_font(CommandContext& c) {
    auto id = c.arg<std::string>("id");
    auto scope_text = c.arg<std::string>("scope");
    auto& db = c.db();
    auto& registry = c.registry();

    std::string path;
    {
        auto conn = db.conn();
        ZELK_TRY(auto font, db::get_font_by_id(*conn, id));
        path = std::move(font.path);
    }
    ZELK_TRY(auto scope, activation::parse_scope(scope_text));
    ZELK_TRY(auto font, activation::install_font(id, path, scope));
    register_loaded(registry, id, std::move(font));
    if (scope != ActivationScope::Process) {
        auto conn = db.conn();
        ZELK_CHECK(db::record_activation(*conn, id, activation::scope_text(scope)));
    }
    tray::refresh_menu(c.state());
    return Json(nullptr);
}

Result<Json> activate_fonts(CommandContext& c) {
    auto ids = c.arg<std::vector<std::string>>("ids");
    auto scope_text = c.arg<std::string>("scope");

    ZELK_TRY(auto scope, activation::parse_scope(scope_text));
    IdPaths fonts;
    {
        auto conn = c.db().conn();
        fonts = resolve_font_paths(*conn, ids);
    }
    ZELK_TRY(auto count, activate_font_paths(c, fonts, scope));
    return Json(count);
}

Result<Json> deactivate_font(CommandContext& c) {
    auto id = c.arg<std::string>("id");
    auto& db = c.db();
    auto& registry = c.registry();

    if (auto entry = registry.remove(id)) {
        ZELK_CHECK(activation::uninstall_font(entry->font));
    } else {
        auto wanted = [&](const std::string& row_id) { return row_id == id; };
        ZELK_TRY(auto earlier, activation::earlier_permanent_fonts(db, wanted));
        activation::unload_earlier_permanent(earlier);
    }
    {
        auto conn = db.conn();
        ZELK_CHECK(db::delete_activation(*conn, id));
    }
    tray::refresh_menu(c.state());
    return Json(nullptr);
}

Result<Json> deactivate_fonts(CommandContext& c) {
    auto ids = c.arg<std::vector<std::string>>("ids");
    ZELK_TRY(auto count, unload_activations(c, ids));
    if (!ids.empty()) {
        auto conn = c.db().conn();
        ZELK_TRY(auto tx, db::Transaction::begin(*conn));
        for (const auto& id : ids) (void)db::delete_activation(*conn, id);
        ZELK_CHECK(tx.commit());
    }
    tray::refresh_menu(c.state());
    return Json(count);
}

Result<Json> deactivate_all_fonts(CommandContext& c) {
    bool include_permanent = c.opt_arg<bool>("includePermanent").value_or(false);
    auto& db = c.db();
    auto& registry = c.registry();

    std::uint64_t count = 0;
    std::optional<platform::FontChangeBatch> batch(std::in_place);
    auto snapshot = registry.active_ids();
    for (const auto& id : snapshot) {
        auto entry = registry.remove(id);
        if (!entry) continue;
        if (entry->scope == ActivationScope::Permanent && !include_permanent) {
            registry.insert(id, std::move(entry->font), entry->scope);
            continue;
        }
        if (auto r = activation::uninstall_font(entry->font); r.ok()) {
            ++count;
        } else {
            base::log_warn(kTarget, "deactivate {} failed: {}", id, r.error().display());
        }
    }
    if (include_permanent) {
        std::unordered_set<std::string> held(snapshot.begin(), snapshot.end());
        auto wanted = [&](const std::string& row_id) { return held.count(row_id) == 0; };
        auto earlier = activation::earlier_permanent_fonts(db, wanted);
        if (earlier.ok()) count += activation::unload_earlier_permanent(earlier.value());
    }
    batch.reset();
    {
        auto conn = db.conn();
        (void)db::delete_activations(*conn, include_permanent);
    }
    tray::refresh_menu(c.state());
    return Json(count);
}

Result<Json> is_font_active(CommandContext& c) {
    auto id = c.arg<std::string>("id");
    auto& db = c.db();
    auto& registry = c.registry();

    if (registry.contains(id)) return Json(true);
    auto conn = db.conn();
    ZELK_TRY(auto rows, db::load_activation_rows(*conn));
    for (const auto& row : rows) {
        if (row.font_id == id) return Json(true);
    }
    return Json(false);
}

Result<Json> list_active_fonts(CommandContext& c) {
    ZELK_TRY(auto ids, activation::active_set(c.db(), c.registry()));
    return Json(ids);
}

Result<Json> list_active_font_details(CommandContext& c) {
    ZELK_TRY(auto details, activation::active_font_details(c.db(), c.registry()));
    Json out = Json::array();
    for (const auto& d : details) out.push_back(activation::to_json(d));
    return out;
}

}  // namespace

Result<std::uint64_t> activate_font_paths(CommandContext& c,
                                          const std::vector<std::pair<std::string, std::string>>& fonts,
                                          activation::ActivationScope scope) {
    auto& registry = c.registry();
    std::uint64_t count = 0;
    std::vector<std::string> to_record;
    {
        platform::FontChangeBatch batch;
        for (const auto& [id, path] : fonts) {
            auto font = activation::install_font(id, path, scope);
            if (!font.ok()) {
                base::log_warn(kTarget, "activate {} failed: {}", id, font.error().display());
                continue;
            }
            register_loaded(registry, id, std::move(font).value());
            ++count;
            if (scope != ActivationScope::Process) to_record.push_back(id);
        }
    }
    if (!to_record.empty()) ZELK_CHECK(record_batch(c.db(), to_record, scope));
    tray::refresh_menu(c.state());
    return count;
}

Result<std::uint64_t> unload_activations(CommandContext& c, const std::vector<std::string>& ids) {
    auto& registry = c.registry();
    std::uint64_t count = 0;
    std::unordered_set<std::string> not_held;
    platform::FontChangeBatch batch;
    for (const auto& id : ids) {
        auto entry = registry.remove(id);
        if (!entry) {
            not_held.insert(id);
            continue;
        }
        if (auto r = activation::uninstall_font(entry->font); r.ok()) {
            ++count;
        } else {
            base::log_warn(kTarget, "deactivate {} failed: {}", id, r.error().display());
        }
    }
    if (!not_held.empty()) {
        auto wanted = [&](const std::string& row_id) { return not_held.count(row_id) != 0; };
        ZELK_TRY(auto earlier, activation::earlier_permanent_fonts(c.db(), wanted));
        count += activation::unload_earlier_permanent(earlier);
    }
    return count;
}

void register_activation_commands(Dispatcher& d) {
    d.add("activate_font", activate_font);
    d.add("activate_fonts", activate_fonts);
    d.add("deactivate_font", deactivate_font);
    d.add("deactivate_fonts", deactivate_fonts);
    d.add("deactivate_all_fonts", deactivate_all_fonts);
    d.add("is_font_active", is_font_active);
    d.add("list_active_fonts", list_active_fonts);
    d.add("list_active_font_details", list_active_font_details);
}

}  // namespace zelk::commands
