/*
 * Turns a chosen menu id or an icon event into action. A deactivation first takes fonts out of the
 * registry and unloads them, then deletes their catalog rows, and on_menu_event rebuilds the menu
 * last so that it shows the new state. Showing the window and quitting go straight to the
 * callbacks in TrayActions.
 */
#include "tray/handlers.h"

#include <string>
#include <unordered_set>

#include "activation/earlier_permanent.h"
#include "activation/registry.h"
#include "base/logging.h"
#include "db/activation_rows.h"
#include "db/db.h"
#include "platform/font_change.h"
#include "tray/menu.h"

// The registry lock and the catalog lock are never held together here, and no font is loaded
// or unloaded under either.
namespace zelk::tray {
namespace {

constexpr std::string_view kTarget = "zelk_app_lib::tray";

void deactivate_all(db::Db& catalog, activation::Registry& registry) {
    {
        platform::FontChangeBatch batch;
        // The ids are copied first because the loop removes entries from the registry as it goes.
        auto snapshot = registry.active_ids();
        for (const auto& id : snapshot) {
            if (auto entry = registry.remove(id)) (void)activation::uninstall_font(entry->font);
        }
        std::unordered_set<std::string> held(snapshot.begin(), snapshot.end());
        // Accepts only rows outside the snapshot, since the loop has dealt with the others: with a
        // and b in it, row c passes and row a does not.
        auto earlier =
            activation::earlier_permanent_fonts(catalog, [&](const std::string& row_id) { return held.count(row_id) == 0; });
        if (earlier.ok()) activation::unload_earlier_permanent(earlier.value());
    }
    auto conn = catalog.conn();
    (void)db::delete_activations(*conn, true);
}

void deactivate_one(db::Db& catalog, activation::Registry& registry, const std::string& id) {
    if (auto entry = registry.remove(id)) {
        if (auto r = activation::uninstall_font(entry->font); !r.ok()) {
            base::log_warn(kTarget, "tray: deactivate {} failed: {}", id, r.error().display());
        }
    } else {
        // An id the registry does not hold may belong to a permanent activation of an earlier run,
        // so the catalog is searched for it.
        auto earlier = activation::earlier_permanent_fonts(catalog, [&](const std::string& row_id) { return row_id == id; });
        if (earlier.ok()) activation::unload_earlier_permanent(earlier.value());
    }
    auto conn = catalog.conn();
    (void)db::delete_activation(*conn, id);
}

}  // namespace

void on_menu_event(db::Db& catalog, activation::Registry& registry, const TrayActions& actions, std::string_view id) {
    if (id == kDeactivateAllId) {
        deactivate_all(catalog, registry);
        actions.refresh_menu();
    } else if (id == kShowId) {
        actions.show_main_window();
    } else if (id == kQuitId) {
        actions.exit_app(0);
    } else if (id.starts_with(kDeactivateFontPrefix)) {
        // "zelk_deact_abc" leaves "abc"; "zelk_deactivate_all" has no underscore right after
        // "deact", so it cannot match this prefix.
        deactivate_one(catalog, registry, std::string(id.substr(kDeactivateFontPrefix.size())));
        actions.refresh_menu();
    }
}

void on_tray_icon_click(const TrayActions& actions, const TrayIconEvent& event) {
    if (event.kind == TrayIconEvent::Kind::Click && event.button == TrayIconEvent::Button::Left &&
        event.button_state == TrayIconEvent::ButtonState::Up) {
        actions.show_main_window();
    }
}

}  // namespace zelk::tray
