#include "commands/source_commands.h"

#include "base/json.h"
#include "base/logging.h"
#include "index/vault.h"
#include "db/font_store.h"
#include "db/queries.h"
#include "db/source_store.h"
#include "base/utf8.h"
#include "index/font_files.h"
#include "index/scan.h"
#include "commands/source_grants.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSourcesLogTarget = "zelk_app_lib::commands";

// Font paths are stored from the source path, so a relative one would make them depend on the
// folder the program was started in: stored absolute, without "." or ".." parts or a trailing
// separator (links are kept: a source may itself be a link).
std::string normalised_folder(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    absolute = absolute.lexically_normal();
    if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
    return absolute.string();
}

// Whether each folder can be read is looked at without the catalog lock: a drive that is slow to
// answer must not hold up other commands.
Result<Json> list_sources(CommandContext& c) {
    auto sources = [&] {
        auto guard = c.db().conn();
        return db::list_sources(*guard);
    }();
    if (!sources.ok()) return sources.take_error();
    if (auto& scope = c.app().asset_scope) {
        std::vector<platform::AssetScope::Grant> grants;
        for (const auto& s : sources.value()) grants.push_back({s.path, s.recursive, false});
        scope->set_sources(grants);
    }
    Json out = Json::array();
    for (const auto& s : sources.value()) {
        Json item = db::to_json(s);
        item["available"] = index::folder_readable(s.path);
        out.push_back(std::move(item));
    }
    return out;
}

Result<Json> add_source(CommandContext& c) {
    auto given = c.arg<std::string>("path");
    auto recursive = c.arg<bool>("recursive");
    auto& db = c.db();

    std::error_code ec;
    if (!fs::is_directory(fs::status(given, ec))) return AppError::message("not a directory: " + given);
    const std::string path = normalised_folder(given);
    std::int64_t id = 0;
    {
        auto guard = db.conn();
        ZELK_TRY(id, db::insert_source(*guard, path, recursive));
    }
    // A folder whose first scan could not be stored (a full disk above all) is not kept: the
    // error is the answer, and nothing says the folder was added.
    if (auto indexed = index::index_source(db, db::Source{id, path, recursive, ""}); !indexed.ok()) {
        auto guard = db.conn();
        if (auto removed = db::delete_source(*guard, id); !removed.ok()) {
            base::log_warn(kSourcesLogTarget, "source {} not removed after its failed scan: {}", path,
                           removed.error().display());
        }
        return indexed.error();
    }
    if (auto& scope = c.app().asset_scope) refresh_source_grants(db, *scope);
    return Json(id);
}

Result<Json> remove_source(CommandContext& c) {
    auto id = c.arg<std::int64_t>("id");
    {
        auto guard = c.db().conn();
        ZELK_CHECK(db::delete_source(*guard, id));
    }
    if (auto& scope = c.app().asset_scope) refresh_source_grants(c.db(), *scope);
    return Json(nullptr);
}

Result<Json> vault_path(CommandContext& c) {
    ZELK_TRY(auto dir, index::vault_dir(c.app()));
    return Json(dir);
}

Result<Json> vault_is_source(CommandContext& c) {
    auto guard = c.db().conn();
    ZELK_TRY(auto count, db::count_vault_sources(*guard));
    return Json(count > 0);
}

Result<Json> add_vault_source(CommandContext& c) {
    auto& db = c.db();
    ZELK_TRY(auto dir, index::vault_dir(c.app()));
    {
        auto guard = db.conn();
        ZELK_CHECK(db::insert_source(*guard, dir, true));
    }
    if (auto& scope = c.app().asset_scope) refresh_source_grants(db, *scope);
    return Json(nullptr);
}

Result<Json> copy_to_vault(CommandContext& c) {
    auto id = c.arg<std::string>("id");
    auto& db = c.db();
    db::FontRecord font;
    {
        auto guard = db.conn();
        ZELK_TRY(auto found, db::get_font_by_id(*guard, id));
        font = std::move(found);
    }
    std::string name = fs::path(font.path).filename().native();
    if (name.empty() || name == "." || name == ".." || !base::is_valid_utf8(name)) {
        return AppError::message("font path has no filename");
    }
    ZELK_TRY(auto vault, index::vault_folder(c.app()));
    ZELK_TRY(auto dest, index::copy_font_into_vault(vault, font.path, name, font.sha256));
    return base::json_lossy_text(dest.native());
}

}  // namespace

void register_source_commands(Dispatcher& d) {
    d.add("list_sources", list_sources);
    d.add("add_source", add_source);
    d.add("remove_source", remove_source);
    d.add("vault_path", vault_path);
    d.add("vault_is_source", vault_is_source);
    d.add("add_vault_source", add_vault_source);
    d.add("copy_to_vault", copy_to_vault);
}

}  // namespace zelk::commands
