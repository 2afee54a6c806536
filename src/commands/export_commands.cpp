#include "commands/export_commands.h"

#include <filesystem>

#include "commands/webfont_css.h"
#include "db/db.h"
#include "db/font_store.h"
#include "platform/atomic_file.h"
#include "platform/write_places.h"
#include "security/write_guard.h"

namespace zelk::commands {
namespace fonts {
namespace {

namespace fs = std::filesystem;

using CssBuilder = std::string (*)(const db::FontRecord&, std::string_view);

Result<db::FontRecord> font_row(db::Db& db, const std::string& id) {
    auto conn = db.conn();
    return db::get_font_by_id(*conn, id);
}

std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Writes go where the guard approved: the folder as sent in every ordinary case. The two files
// are guarded too, since either may already exist as a link to somewhere else.
Result<Json> export_into(db::Db& db, const std::string& id, std::string_view dest_dir, CssBuilder css_for) {
    const auto places = platform::write_places();
    ZELK_TRY(auto dir, security::guard_write_path(dest_dir, places));
    ZELK_TRY(auto font, font_row(db, id));
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return AppError::io(ec);
    const std::string file_name = exported_file_name(font);
    ZELK_TRY(auto font_target, security::guard_write_path((dir / file_name).string(), places));
    ZELK_TRY(auto css_target, security::guard_write_path((dir / "fonts.css").string(), places));
    // Copying a file onto itself would truncate it: the font already sits where it belongs.
    if (!fs::equivalent(font.path, font_target, ec)) {
        fs::copy_file(font.path, font_target, fs::copy_options::overwrite_existing, ec);
        if (ec) return AppError::io(ec);
    }
    std::string css = css_for(font, file_name);
    if (auto err = platform::write_whole_file(css_target, css)) return AppError::io(err);
    return Json(std::move(css));
}

}  // namespace

Result<Json> write_file(std::string_view path, std::span<const std::uint8_t> data) {
    ZELK_TRY(auto target, security::guard_write_path(path, platform::write_places()));
    if (auto err = platform::write_whole_file(target, as_text(data))) return AppError::io(err);
    return Json(nullptr);
}

Result<Json> write_webfont(db::Db& db, const std::string& id, std::string_view dest_dir) {
    return export_into(db, id, dest_dir, webfont_css);
}

Result<Json> write_webfont_subsets(db::Db& db, const std::string& id, std::string_view dest_dir) {
    return export_into(db, id, dest_dir, webfont_subsets_css);
}

Result<Json> generate_fontface_css(db::Db& db, const std::string& id) {
    auto conn = db.conn();
    ZELK_TRY(auto font, db::get_font_by_id(*conn, id));
    return Json(fontface_css(font));
}

}  // namespace fonts

void register_export_commands(Dispatcher& d) {
    d.add("write_file", [](CommandContext& c) {
        auto path = c.arg<std::string>("path");
        auto data = c.bytes_arg("data");
        return fonts::write_file(path, data);
    });
    d.add("export_webfont", [](CommandContext& c) {
        auto id = c.arg<std::string>("id");
        auto dest_dir = c.arg<std::string>("destDir");
        return fonts::write_webfont(c.db(), id, dest_dir);
    });
    d.add("export_webfont_subsets", [](CommandContext& c) {
        auto id = c.arg<std::string>("id");
        auto dest_dir = c.arg<std::string>("destDir");
        return fonts::write_webfont_subsets(c.db(), id, dest_dir);
    });
    d.add("generate_fontface_css", [](CommandContext& c) {
        auto id = c.arg<std::string>("id");
        return fonts::generate_fontface_css(c.db(), id);
    });
}

}  // namespace zelk::commands
