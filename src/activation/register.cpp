#include "activation/register.h"

namespace zelk::activation {

Status register_activation(Registry& registry, const std::string& font_id, ActiveFont font) {
    ActivationScope scope = font.scope;
    auto replaced = registry.remove(font_id);
    registry.insert(font_id, std::move(font), scope);
    if (replaced && replaced->font.scope != scope) return uninstall_font(replaced->font);
    return base::ok_status();
}

}  // namespace zelk::activation
