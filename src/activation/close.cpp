#include "activation/close.h"

#include "activation/registry.h"
#include "base/identity.h"
#include "base/logging.h"
#include "platform/font_change.h"

namespace zelk::activation {

void deactivate_on_close_requested(Registry* registry) {
    if (!registry) return;
    platform::FontChangeBatch batch;
    for (const auto& id : registry->active_ids()) {
        auto entry = registry->remove(id);
        if (!entry || entry->scope == ActivationScope::Permanent) continue;
        if (auto unloaded = uninstall_font(entry->font); !unloaded.ok()) {
            base::log_warn(base::kAppTarget, "failed to deactivate {}: {}", id, unloaded.error().display());
        }
    }
}

}  // namespace zelk::activation
