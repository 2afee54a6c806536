#include "activation/reactivate.h"

#include <utility>
#include <vector>

#include "base/identity.h"
#include "base/logging.h"
#include "db/activation_rows.h"
#include "db/font_store.h"
#include "platform/font_change.h"

namespace zelk::activation {
namespace {

// (font id, path) of the temporary rows whose font is still in the catalog, in row order.
std::vector<std::pair<std::string, std::string>> temporary_fonts(db::Db& db) {
    std::vector<std::pair<std::string, std::string>> out;
    auto conn = db.conn();
    auto rows = db::load_activation_rows(*conn);
    if (!rows.ok()) return out;
    for (const auto& row : rows.value()) {
        if (row.scope != "temporary") continue;
        auto path = db::get_font_path(*conn, row.font_id);
        if (path.ok() && path.value()) out.emplace_back(row.font_id, std::move(*path.value()));
    }
    return out;
}

}  // namespace

std::shared_ptr<Registry> reactivate_temporary(db::Db& db) {
    auto registry = std::make_shared<Registry>();
    platform::FontChangeBatch batch;
    // Paths are read under the catalog lock; the fonts load after it is released.
    for (const auto& [id, path] : temporary_fonts(db)) {
        auto font = install_font(id, path, ActivationScope::Temporary);
        if (font.ok()) {
            registry->insert(id, std::move(font).value(), ActivationScope::Temporary);
        } else {
            base::log_warn(base::kAppTarget, "re-activate {} failed: {}", id, font.error().display());
        }
    }
    return registry;
}

}  // namespace zelk::activation
