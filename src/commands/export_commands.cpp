/*
 * Writes caller-supplied bytes to one path, or copies a stored font into a folder with a fonts.css
 * beside it. Both routes ask the guard first and then write relative to the folder descriptor it
 * returned, not through the path text. The two web-font commands share export_into and differ only
 * in the function that builds the CSS. A further command builds CSS from the font record and
 * writes nothing.
 */
#include "commands/export_commands.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "commands/webfont_css.h"
#include "db/db.h"
#include "db/font_store.h"
#include "platform/atomic_file.h"
#include "platform/write_places.h"
#include "security/write_guard.h"

namespace zelk::commands {
namespace fonts {
namespace {

using CssBuilder = std::string (*)(const db::FontRecord&, std::string_view);

// The connection is held only for this lookup, so export_into does not keep it during the file
// copy.
Result<db::FontRecord> font_row(db::Db& db, const std::string& id) {
    auto conn = db.conn();
    return db::get_font_by_id(*conn, id);
}

// Borrows the bytes without copying or checking them; the view is valid only while they live.
std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Whether the folder's entry `name` is the file at `path` itself.
bool holds_same_file(int folder, const std::string& name, const std::string& path) {
    struct stat there {}, source {};
    // The entry is examined without following a link, the source with following, so a link to the
    // font does not count as the font. Device and inode must both match, since inode numbers
    // repeat across file systems. If either call fails the answer is false, and a missing entry
    // therefore leads to a copy.
    return ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && ::stat(path.c_str(), &source) == 0 &&
           there.st_dev == source.st_dev && there.st_ino == source.st_ino;
}

// Both files are written through the descriptor of the folder the guard approved; each replaces
// its earlier version whole, and a link found at either name is replaced, not followed.
Result<Json> export_into(db::Db& db, const std::string& id, std::string_view dest_dir, CssBuilder css_for) {
    // Runs before the font lookup, so a refused folder is answered whether or not the id exists.
    ZELK_TRY(auto folder, security::guard_open_folder(dest_dir, platform::write_places()));
    ZELK_TRY(auto font, font_row(db, id));
    const std::string file_name = exported_file_name(font);
    // Borrowed from folder, which must stay alive until both writes are done.
    const int dir = folder.fd.get();
    // The font already sits where it belongs when it is exported into its own folder.
    if (!holds_same_file(dir, file_name, font.path)) {
        if (auto err = platform::copy_file_at(dir, file_name, font.path)) {
            return AppError::io_at((folder.path / file_name).string(), err);
        }
    }
    std::string css = css_for(font, file_name);
    // Comes after the copy, so a failed copy leaves an earlier fonts.css as it was.
    if (auto err = platform::replace_file_at(dir, "fonts.css", css)) {
        return AppError::io_at((folder.path / "fonts.css").string(), err);
    }
    return Json(std::move(css));
}

}  // namespace

Result<Json> write_file(std::string_view path, std::span<const std::uint8_t> data) {
    ZELK_TRY(auto target, security::guard_write_target(path, platform::write_places()));
    if (auto err = platform::replace_file_at(target.folder.fd.get(), target.name, as_text(data))) {
        return AppError::io(err);
    }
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
