#include "activation/active_set.h"

#include <unordered_set>

#include "activation/registry.h"
#include "db/font_store.h"

namespace zelk::activation {
namespace {

Result<std::vector<std::string>> active_set_locked(db::Connection& conn, std::vector<std::string> registry_ids) {
    ZELK_TRY(auto rows, db::load_activation_rows(conn));
    return merge_active_set(std::move(registry_ids), rows);
}

}  // namespace

Json to_json(const ActiveFontDetail& detail) {
    Json j = Json::object();
    j["id"] = detail.id;
    j["label"] = detail.label;
    return j;
}

std::vector<std::string> merge_active_set(std::vector<std::string> registry_ids,
                                          const std::vector<db::ActivationRow>& rows) {
    std::unordered_set<std::string> seen(registry_ids.begin(), registry_ids.end());
    for (const auto& row : rows) {
        if (seen.insert(row.font_id).second) registry_ids.push_back(row.font_id);
    }
    return registry_ids;
}

std::string display_label(const db::FontRecord& font) {
    if (font.subfamily_name.empty()) return font.family_name;
    return font.family_name + " \u00B7 " + font.subfamily_name;
}

Result<std::vector<std::string>> active_set(db::Db& db, const Registry& registry) {
    auto ids = registry.active_ids();
    auto conn = db.conn();
    return active_set_locked(*conn, std::move(ids));
}

Result<std::vector<ActiveFontDetail>> active_font_details(db::Db& db, const Registry& registry) {
    auto registry_ids = registry.active_ids();
    auto conn = db.conn();
    ZELK_TRY(auto ids, active_set_locked(*conn, std::move(registry_ids)));
    std::vector<ActiveFontDetail> details;
    details.reserve(ids.size());
    for (auto& id : ids) {
        auto font = db::get_font_by_id(*conn, id);
        if (!font.ok() && font.error().kind != base::ErrorKind::FontNotFound) return font.take_error();
        std::string label = font.ok() ? display_label(font.value()) : id;
        details.push_back({std::move(id), std::move(label)});
    }
    return details;
}

}  // namespace zelk::activation
