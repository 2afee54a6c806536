#include "activation/reactivate.h"

#include <utility>
#include <vector>

#include "base/identity.h"
#include "base/logging.h"
#include "db/activation_rows.h"
#include "platform/font_change.h"

namespace zelk::activation {
namespace {

// (font id, path) of the temporary rows whose font is still in the catalog, in row order.
std::vector<std::pair<std::string, std::string>> temporary_fonts(db::Db& db) {
    std::vector<std::pair<std::string, std::string>> out;
    auto conn = db.conn();
    auto rows = db::load_activation_rows(*conn);
    if (!rows.ok()) return out;
    auto lookup = conn->prepare("SELECT path FROM fonts WHERE id = ?");
    if (!lookup.ok()) return out;
    for (const auto& row : rows.value()) {
        if (row.scope != "temporary") continue;
        auto& st = lookup.value();
        st.reset();
        st.bind_text(1, row.font_id);
        auto found = st.step();
        if (found.ok() && found.value()) out.emplace_back(row.font_id, st.column_text(0));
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
