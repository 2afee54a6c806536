#include "activation/close.h"

#include "activation/registry.h"
#include "app/identity.h"
#include "app/logging.h"
#include "app/state.h"
#include "platform/font_change.h"

namespace zelk::activation {

void deactivate_on_close_requested(app::AppState& state) {
    if (!state.registry) return;
    Registry& registry = *state.registry;
    platform::FontChangeBatch batch;
    for (const auto& id : registry.active_ids()) {
        auto entry = registry.remove(id);
        if (!entry || entry->scope == ActivationScope::Permanent) continue;
        if (auto unloaded = uninstall_font(entry->font); !unloaded.ok()) {
            app::log_warn(app::kAppTarget, "failed to deactivate {}: {}", id, unloaded.error().display());
        }
    }
}

}  // namespace zelk::activation
