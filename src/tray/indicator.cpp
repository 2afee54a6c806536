/*
 * Shows a TrayMenu through an AppIndicator and reports choices by id. Each set_menu builds a fresh
 * GTK widget tree, in which items with an id carry a copy of it; a click queues that id for the
 * main loop, which then calls the handler. create_tray_indicator fills in title and menu before
 * making the icon visible. The icon is named by file path, so write_tray_icon has to put the PNG
 * there beforehand.
 */
#include "tray/indicator.h"

#include <libayatana-appindicator/app-indicator.h>

#include "platform/atomic_file.h"
#include "platform/font_folders.h"

namespace zelk::tray {

class TrayIndicator {
public:
    TrayIndicator(AppIndicator* indicator, std::string middle_click_id, TrayChoiceHandler on_choice)
        : indicator_(indicator),
          middle_click_id_(std::move(middle_click_id)),
          on_choice_(std::make_shared<TrayChoiceHandler>(std::move(on_choice))) {}
    // Drops the reference taken over in the constructor; copying is disabled because a second
    // owner would drop it again.
    ~TrayIndicator() { g_object_unref(indicator_); }
    TrayIndicator(const TrayIndicator&) = delete;
    TrayIndicator& operator=(const TrayIndicator&) = delete;

    void set_menu(const TrayMenu& menu) {
        // Stays null when no item has the middle-click id.
        GtkWidget* target = nullptr;
        GtkWidget* widget = build(menu, target);
        // GTK 3 menu items start hidden, so without this the menu would have no visible entries.
        gtk_widget_show_all(widget);
        // The indicator keeps its own reference to the menu it shows; the previous one goes.
        app_indicator_set_menu(indicator_, GTK_MENU(widget));
        app_indicator_set_secondary_activate_target(indicator_, target);
    }

private:
    // What a queued choice needs after its menu item is gone: its own copy of the id and a share
    // of the handler, which keeps the handler alive even if the indicator is destroyed first.
    struct PendingChoice {
        std::shared_ptr<TrayChoiceHandler> handler;
        std::string id;
    };

    // Reported once the menu has finished with the click, so the handler may replace the menu.
    static void on_activate(GtkMenuItem* item, gpointer data) {
        auto* self = static_cast<TrayIndicator*>(data);
        const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "zelk-id"));
        // An empty std::function would throw when called, so it is not queued at all.
        if (!id || !*self->on_choice_) return;
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            [](gpointer p) -> gboolean {
                auto* pending = static_cast<PendingChoice*>(p);
                (*pending->handler)(pending->id);
                return G_SOURCE_REMOVE;
            },
            new PendingChoice{self->on_choice_, id}, [](gpointer p) { delete static_cast<PendingChoice*>(p); });
    }

    // Calls itself for submenus and passes the same `target` down, so the middle-click item is
    // found at any depth; if several items have that id, the last one built wins.
    GtkWidget* build(const TrayMenu& menu, GtkWidget*& target) {
        GtkWidget* shell = gtk_menu_new();
        for (const auto& entry : menu) {
            GtkWidget* item = nullptr;
            switch (entry.kind) {
                case TrayMenuItem::Kind::Separator: item = gtk_separator_menu_item_new(); break;
                case TrayMenuItem::Kind::Submenu:
                    item = gtk_menu_item_new_with_label(entry.text.c_str());
                    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), build(entry.items, target));
                    break;
                case TrayMenuItem::Kind::Item:
                    item = gtk_menu_item_new_with_label(entry.text.c_str());
                    if (!entry.id.empty()) {
                        // The widget gets its own copy of the id, freed with it, because `menu`
                        // need not outlive this call.
                        g_object_set_data_full(G_OBJECT(item), "zelk-id", g_strdup(entry.id.c_str()), g_free);
                        // Items without an id get no signal handler, so choosing one reports
                        // nothing.
                        g_signal_connect(item, "activate", G_CALLBACK(on_activate), this);
                        if (entry.id == middle_click_id_) target = item;
                    }
                    break;
            }
            gtk_widget_set_sensitive(item, entry.enabled);
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
        }
        return shell;
    }

    AppIndicator* indicator_;
    std::string middle_click_id_;
    // Shared with every PendingChoice still waiting in the main loop.
    std::shared_ptr<TrayChoiceHandler> on_choice_;
};

Result<std::shared_ptr<TrayIndicator>> create_tray_indicator(const TrayIconSpec& spec, const TrayMenu& menu,
                                                             TrayChoiceHandler on_choice) {
    // A theme path plus an icon name suits every host, and the fallback icon as well.
    const std::string icon_name = spec.icon_png.stem().string();
    // For "tray/zelk-tray.png" the icon name is "zelk-tray" and the theme path is "tray".
    AppIndicator* raw = app_indicator_new_with_path(spec.id.c_str(), icon_name.c_str(),
                                                    APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                    spec.icon_png.parent_path().c_str());
    if (!raw) return AppError::message("the tray indicator could not be created");
    // From here the TrayIndicator owns `raw`; the calls below only borrow it.
    auto indicator = std::make_shared<TrayIndicator>(raw, spec.middle_click_id, std::move(on_choice));
    app_indicator_set_title(raw, spec.title.c_str());
    indicator->set_menu(menu);
    // An indicator starts out passive, so it appears only now that its title and menu are set.
    app_indicator_set_status(raw, APP_INDICATOR_STATUS_ACTIVE);
    return indicator;
}

void set_tray_menu(TrayIndicator& indicator, const TrayMenu& menu) { indicator.set_menu(menu); }

Status write_tray_icon(const std::filesystem::path& png, std::span<const std::uint8_t> rgba, int size) {
    // The pixbuf below reads size * size * 4 bytes, so the length must match exactly: size 32
    // needs 4096. The cast makes the product a size_t rather than an int.
    if (rgba.size() != static_cast<size_t>(size) * size * 4) return AppError::message("tray icon of the wrong size");
    std::error_code ec;
    if (std::filesystem::exists(png, ec)) return base::ok_status();
    ZELK_CHECK(platform::create_font_folder(png.parent_path(), true));
    // g_bytes_new copies the pixels and the pixbuf takes its own reference, so this one can be
    // dropped at once.
    GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
    // Eight bits per channel with alpha, in rows without padding: 128 bytes a row at size 32.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4);
    g_bytes_unref(bytes);
    GError* err = nullptr;
    gchar* encoded = nullptr;
    gsize encoded_size = 0;
    bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &encoded, &encoded_size, "png", &err, nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
        // The message is copied before g_clear_error frees it.
        std::string text = err ? err->message : "unknown error";
        g_clear_error(&err);
        return AppError::io("tray icon not written to " + png.string() + ": " + text);
    }
    const std::error_code written = platform::write_file_atomically(png, std::string_view(encoded, encoded_size));
    // The encoded buffer belongs to the caller and is freed before the result is looked at, so
    // both outcomes release it.
    g_free(encoded);
    if (written) return AppError::io("tray icon not written to " + png.string() + ": " + written.message());
    return base::ok_status();
}

}  // namespace zelk::tray
