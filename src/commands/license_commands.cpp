#include "commands/license_commands.h"

#include "db/license_store.h"
#include "index/license_classifier.h"

namespace zelk::commands {

namespace {

// The given type unchanged; else the class of a given licence text (with the given URL only).
std::optional<std::string> chosen_type(const std::optional<std::string>& license,
                                       const std::optional<std::string>& license_url,
                                       const std::optional<std::string>& license_type) {
    if (license_type) return license_type;
    if (!license) return std::nullopt;
    std::optional<std::string_view> url;
    if (license_url) url = *license_url;
    return index::classify_license(*license, url);
}

}  // namespace

void register_license_commands(Dispatcher& d) {
    d.add("set_font_license", [](CommandContext& c) -> Result<Json> {
        auto id = c.arg<std::string>("id");
        auto license = c.opt_arg<std::string>("license");
        auto license_url = c.opt_arg<std::string>("licenseUrl");
        auto license_type = c.opt_arg<std::string>("licenseType");
        auto origin = c.opt_arg<std::string>("origin");
        auto& db = c.db();
        ZELK_CHECK(db::update_font_license(db, id, license, license_url,
                                           chosen_type(license, license_url, license_type), origin));
        c.sync_after_change();
        return Json();
    });
    d.add("list_license_types", [](CommandContext& c) -> Result<Json> {
        ZELK_TRY(auto counts, db::license_type_counts(c.db()));
        Json out = Json::array();
        for (const auto& [type, count] : counts) out.push_back(Json::array({type, count}));
        return out;
    });
}

}  // namespace zelk::commands
