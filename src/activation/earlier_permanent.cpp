#include "activation/earlier_permanent.h"

#include "db/activation_rows.h"
#include "db/font_store.h"

namespace zelk::activation {

Result<std::vector<ActiveFont>> earlier_permanent_fonts(db::Db& db,
                                                        const std::function<bool(const std::string&)>& wanted) {
    auto conn = db.conn();
    ZELK_TRY(auto rows, db::load_activation_rows(*conn));
    std::vector<ActiveFont> out;
    for (const auto& row : rows) {
        if (row.scope != scope_text(ActivationScope::Permanent) || !wanted(row.font_id)) continue;
        auto font = db::get_font_by_id(*conn, row.font_id);
        if (font.ok()) out.push_back({row.font_id, font.value().path, ActivationScope::Permanent});
    }
    return out;
}

size_t unload_earlier_permanent(const std::vector<ActiveFont>& fonts) {
    for (const auto& font : fonts) (void)uninstall_font(font);
    return fonts.size();
}

}  // namespace zelk::activation
