/*
 * Puts the tray together at start-up: icon file, indicator, menu handler and refresh hook. A
 * choice in the menu goes to on_menu_event, whose refresh_menu action is the same `rebuild` that
 * the hook runs on the main thread. The closures share ownership of the catalog and the registry,
 * so both live as long as a closure that uses them.
 */
#include "tray/install.h"

#include <string>

#include "activation/registry.h"
#include "db/db.h"
#include "platform/font_folders.h"
#include "platform/main_thread.h"
#include "tray/handlers.h"
#include "tray/menu.h"
#include "tray/refresh.h"

namespace zelk::tray {

Result<std::shared_ptr<tray::TrayIndicator>> install(std::shared_ptr<db::Db> catalog,
                                                         std::shared_ptr<activation::Registry> registry,
                                                         const TrayShell& shell) {
    const tray::TrayIconSpec spec{
        .id = kTrayId,
        .title = "ZELK \u2014 Ombrix",
        .icon_png = platform::runtime_app_dir() / "tray" / (std::string(kTrayId) + ".png"),
        .middle_click_id = std::string(kShowId),
    };
    // Written first, because the indicator refers to the icon only by its path.
    ZELK_CHECK(tray::write_tray_icon(spec.icon_png, shell.icon_rgba, shell.icon_size));

    // The indicator's menu handler needs the indicator itself to rebuild the menu.
    auto shown = std::make_shared<std::weak_ptr<tray::TrayIndicator>>();
    // Main thread only; built there too, so that the last rebuild always shows the latest set.
    auto rebuild = [shown, catalog, registry] {
        // The pointer is weak because the indicator owns the handler, which owns this closure; a
        // strong one would form a cycle and the icon would never go away. Once the indicator is
        // dropped, a rebuild does nothing.
        if (auto indicator = shown->lock()) tray::set_tray_menu(*indicator, build_menu(*catalog, *registry));
    };
    TrayActions actions{shell.show_main_window, shell.exit_app, rebuild};
    auto on_choice = [catalog, registry, actions](const std::string& id) {
        on_menu_event(*catalog, *registry, actions, id);
    };
    ZELK_TRY(auto indicator, tray::create_tray_indicator(spec, build_menu(*catalog, *registry), on_choice));
    *shown = indicator;
    // Installed last, so a failure above returns without having set a hook.
    set_refresh_hook([rebuild](auto&) { platform::run_on_main_thread(rebuild); });
    return indicator;
}

}  // namespace zelk::tray
