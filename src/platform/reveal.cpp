#include "platform/reveal.h"

#include <gio/gio.h>

#include <filesystem>
#include <memory>

namespace zelk::platform {
namespace {

namespace fs = std::filesystem;

constexpr int kFileManagerTimeoutMs = 10000;

struct GFree {
    void operator()(gchar* p) const { g_free(p); }
};
using GText = std::unique_ptr<gchar, GFree>;

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};

Result<std::string> file_uri(const fs::path& absolute) {
    GError* raw = nullptr;
    GText uri(g_filename_to_uri(absolute.c_str(), nullptr, &raw));
    GErrorPtr error(raw);
    if (!uri) return AppError::message(error ? error->message : "cannot form a file URI");
    return std::string(uri.get());
}

// ShowFolders or ShowItems of org.freedesktop.FileManager1 on the session bus.
Status ask_file_manager(const char* method, const std::string& uri) {
    GError* raw = nullptr;
    std::unique_ptr<GDBusConnection, ObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    GErrorPtr bus_error(raw);
    if (!bus) return AppError::message(bus_error ? bus_error->message : "no session bus");

    const gchar* uris[] = {uri.c_str(), nullptr};
    raw = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        method, g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs, nullptr,
        &raw);
    GErrorPtr call_error(raw);
    if (!reply) return AppError::message(call_error ? call_error->message : "file manager call failed");
    g_variant_unref(reply);
    return base::ok_status();
}

// Opens a folder URI with the desktop's handler for folders.
Status open_folder(const std::string& folder_uri) {
    GError* raw = nullptr;
    gboolean launched = g_app_info_launch_default_for_uri(folder_uri.c_str(), nullptr, &raw);
    GErrorPtr error(raw);
    if (!launched) return AppError::message(error ? error->message : "no application opens folders");
    return base::ok_status();
}

fs::path without_trailing_separator(fs::path p) {
    p = p.lexically_normal();
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

}  // namespace

Status reveal_path(const std::string& path) {
    // The system would stop reading at a NUL and show some other path.
    if (path.find('\0') != std::string::npos) {
        return AppError::message(AppError::io_description(std::make_error_code(std::errc::invalid_argument)));
    }
    std::error_code ec;
    fs::file_status target = fs::status(path, ec);
    if (ec) return AppError::message(AppError::io_description(ec));
    fs::path absolute = without_trailing_separator(fs::absolute(path, ec));
    if (ec) return AppError::message(AppError::io_description(ec));

    // A link is shown as itself, selected beside its siblings, never followed into.
    bool is_link = fs::is_symlink(fs::symlink_status(absolute, ec));
    bool show_as_folder = fs::is_directory(target) && !is_link;

    ZELK_TRY(std::string uri, file_uri(absolute));
    if (ask_file_manager(show_as_folder ? "ShowFolders" : "ShowItems", uri).ok()) return base::ok_status();

    if (show_as_folder) return open_folder(uri);
    ZELK_TRY(std::string parent_uri, file_uri(absolute.parent_path()));
    return open_folder(parent_uri);
}

}  // namespace zelk::platform
