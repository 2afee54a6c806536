#include "commands/profile_commands.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "activation/profiles.h"
#include "activation/register.h"
#include "activation/registry.h"
#include "base/logging.h"
#include "db/activation_rows.h"
#include "db/font_store.h"
#include "platform/font_change.h"
#include "tray/refresh.h"

namespace zelk::commands {

// The profile argument is read as stored profiles are, by the one strict reader.
template <>
struct ValueReader<activation::ActivationProfile> {
    static std::optional<std::string> read(const Json& v, activation::ActivationProfile& out) {
        auto parsed = activation::parse_profile(v.dump(-1, ' ', false, Json::error_handler_t::replace));
        if (!parsed.ok()) return parsed.error().detail;
        out = std::move(parsed).value();
        return std::nullopt;
    }
};

namespace {

using activation::ActivationProfile;
using activation::ActivationScope;

constexpr std::string_view kProfileLogTarget = "zelk_app_lib::commands::activation";

Json to_json(const ActivationProfile& p) { return activation::profile_json(p); }

// Save and delete write the whole list back: one they cannot read would be lost, so they refuse.
Result<std::vector<ActivationProfile>> stored_profiles(db::Connection& conn) {
    auto profiles = activation::read_profiles(conn);
    if (!profiles.ok() && profiles.error().kind == base::ErrorKind::Serialization) {
        return AppError::message("stored activation profiles are unreadable: " + profiles.error().detail);
    }
    return profiles;
}

Result<Json> list_activation_profiles(CommandContext& c) {
    auto conn = c.db().conn();
    Json out = Json::array();
    for (const auto& p : activation::load_profiles(*conn)) out.push_back(to_json(p));
    return out;
}

Result<Json> save_activation_profile(CommandContext& c) {
    auto profile = c.arg<ActivationProfile>("profile");
    auto conn = c.db().conn();
    ZELK_TRY(auto tx, db::Transaction::begin(*conn));
    ZELK_TRY(auto profiles, stored_profiles(*conn));
    if (profile.id.empty()) profile.id = activation::generated_profile_id(profiles, std::chrono::system_clock::now());
    auto same = std::find_if(profiles.begin(), profiles.end(), [&](const auto& p) { return p.id == profile.id; });
    if (same != profiles.end()) *same = profile;
    else profiles.push_back(profile);
    ZELK_CHECK(activation::save_profiles(*conn, profiles));
    ZELK_CHECK(tx.commit());
    return to_json(profile);
}

Result<Json> delete_activation_profile(CommandContext& c) {
    auto id = c.arg<std::string>("id");
    auto conn = c.db().conn();
    ZELK_TRY(auto tx, db::Transaction::begin(*conn));
    ZELK_TRY(auto profiles, stored_profiles(*conn));
    std::erase_if(profiles, [&](const auto& p) { return p.id == id; });
    ZELK_CHECK(activation::save_profiles(*conn, profiles));
    ZELK_CHECK(tx.commit());
    return Json(nullptr);
}

// Unloads what this run activated, keeping permanent fonts unless the profile is permanent
// itself; answers the ids whose rows must go.
std::vector<std::string> unload_for_profile(activation::Registry& registry, bool permanent_profile) {
    std::vector<std::string> unloaded;
    for (const auto& id : registry.active_ids()) {
        auto entry = registry.remove(id);
        if (!entry) continue;
        if (entry->scope == ActivationScope::Permanent && !permanent_profile) {
            registry.insert(id, std::move(entry->font), entry->scope);
            continue;
        }
        if (auto r = activation::uninstall_font(entry->font); r.ok()) {
            unloaded.push_back(id);
        } else {
            base::log_warn(kProfileLogTarget, "profile deactivate {} failed: {}", id, r.error().display());
        }
    }
    return unloaded;
}

struct Target {
    std::string font_id;
    std::string path;
};

// The profile's fonts that the catalog knows, in the profile's order, read under one lock. Only
// the path is read: the whole record of each of hundreds of fonts cost more than linking them.
std::vector<Target> catalog_targets(db::Db& db, const ActivationProfile& profile) {
    std::vector<Target> targets;
    auto conn = db.conn();
    for (const auto& font_id : profile.font_ids) {
        auto path = db::get_font_path(*conn, font_id);
        if (path.ok() && *path) targets.push_back({font_id, std::move(**path)});
    }
    return targets;
}

// Rows are written, in one transaction, before any font is linked: a run killed midway leaves
// rows for links not made yet (reloaded at the next start, removable by "deactivate all"), never
// a link without a row. Answers the rows the ids had before, to put back for a font that fails.
Result<std::map<std::string, std::string>> record_before_linking(db::Db& db, const std::vector<Target>& targets,
                                                                 std::string_view scope) {
    auto conn = db.conn();
    ZELK_TRY(auto rows, db::load_activation_rows(*conn));
    std::map<std::string, std::string> before;
    for (auto& row : rows) before.emplace(std::move(row.font_id), std::move(row.scope));
    ZELK_TRY(auto tx, db::Transaction::begin(*conn));
    for (const auto& t : targets) ZELK_CHECK(db::record_activation(*conn, t.font_id, scope));
    ZELK_CHECK(tx.commit());
    return before;
}

Status forget_failed(db::Db& db, const std::vector<std::string>& failed,
                     const std::map<std::string, std::string>& before) {
    auto conn = db.conn();
    ZELK_TRY(auto tx, db::Transaction::begin(*conn));
    for (const auto& font_id : failed) {
        auto earlier = before.find(font_id);
        ZELK_CHECK(earlier == before.end() ? db::delete_activation(*conn, font_id)
                                           : db::record_activation(*conn, font_id, earlier->second));
    }
    return tx.commit();
}

// The registry lock and the catalog lock are never held together: each catalog step takes the
// catalog lock alone, and no font is loaded or unloaded under either lock.
Result<Json> apply_activation_profile(CommandContext& c) {
    auto id = c.arg<std::string>("id");
    auto& db = c.db();
    auto& registry = c.registry();

    std::optional<ActivationProfile> profile;
    {
        auto conn = db.conn();
        auto profiles = activation::load_profiles(*conn);
        auto it = std::find_if(profiles.begin(), profiles.end(), [&](const auto& p) { return p.id == id; });
        if (it != profiles.end()) profile = std::move(*it);
    }
    if (!profile) return AppError::message("profile " + id + " not found");
    const auto targets = catalog_targets(db, *profile);

    std::uint64_t count = 0;
    {
        platform::FontChangeBatch batch;
        auto unloaded = unload_for_profile(registry, profile->scope == "permanent");
        {
            auto conn = db.conn();
            for (const auto& gone : unloaded) (void)db::delete_activation(*conn, gone);
        }
        auto scope = activation::parse_scope(profile->scope);
        const ActivationScope apply_scope = scope.ok() ? scope.value() : ActivationScope::Temporary;
        const bool remembered = apply_scope != ActivationScope::Process;
        std::map<std::string, std::string> before;
        if (remembered) {
            ZELK_TRY(auto earlier, record_before_linking(db, targets, activation::scope_text(apply_scope)));
            before = std::move(earlier);
        }
        std::vector<std::string> failed;
        for (const auto& t : targets) {
            auto font = activation::install_font(t.font_id, t.path, apply_scope);
            if (!font.ok()) {
                base::log_warn(kProfileLogTarget, "profile activate {} failed: {}", t.font_id, font.error().display());
                failed.push_back(t.font_id);
                continue;
            }
            // A permanent load kept above is replaced, not left registered behind the new one.
            if (auto r = activation::register_activation(registry, t.font_id, std::move(font).value()); !r.ok()) {
                base::log_warn(kProfileLogTarget, "profile deactivate {} failed: {}", t.font_id, r.error().display());
            }
            std::erase(failed, t.font_id);  // an id given twice counts as loaded once it was
            ++count;
        }
        if (remembered && !failed.empty()) ZELK_CHECK(forget_failed(db, failed, before));
    }
    tray::refresh_menu(c.state());
    return Json(count);
}

}  // namespace

void register_profile_commands(Dispatcher& d) {
    d.add("list_activation_profiles", list_activation_profiles);
    d.add("save_activation_profile", save_activation_profile);
    d.add("delete_activation_profile", delete_activation_profile);
    d.add("apply_activation_profile", apply_activation_profile);
}

}  // namespace zelk::commands
