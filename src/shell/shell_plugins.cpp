// The shell and plug-in operations the front end uses; every call here has already passed
// the permission table.
#include <gio/gio.h>

#include "base/identity.h"
#include "base/logging.h"
#include "platform/main_thread.h"
#include "platform/paths.h"
#include "shell/permissions.h"
#include "shell/gtk_shell_internal.h"

namespace zelk::shell {
namespace {

// The permission table grants more commands than are handled here, for example those of the menu
// and tray modules. Such a call gets this error as its answer, so the page is not left waiting.
Result<Json> unavailable(const std::string& module, const std::string& command) {
    return AppError::message("plugin:" + module + "|" + command + " is not available in this build");
}

// The GdkWindow exists only once the widget is realized. Before that, or with no window at all,
// the state is 0 and each flag tested on it reads as false.
GdkWindowState window_state(Shell& shell) {
    GdkWindow* w = shell.window ? gtk_widget_get_window(GTK_WIDGET(shell.window)) : nullptr;
    return w ? gdk_window_get_state(w) : GdkWindowState(0);
}

void toggle_maximize(Shell& shell) {
    if (gtk_window_is_maximized(shell.window)) gtk_window_unmaximize(shell.window);
    else gtk_window_maximize(shell.window);
}

// Moves the window with the pointer, as a press on a title bar would. A press already released
// by now (a quick click, the first of a double click) starts nothing: the window manager would
// hold the pointer until the next click and swallow it.
void start_dragging(Shell& shell) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(shell.window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkModifierType buttons{};
    // Reads the buttons as they are now, not as they were when the page sent its request, which is
    // how a press that has already ended is noticed.
    gdk_device_get_state(pointer, gtk_widget_get_window(GTK_WIDGET(shell.window)), nullptr, &buttons);
    if (!(buttons & GDK_BUTTON1_MASK)) return;
    int x = 0, y = 0;
    // These are root window coordinates, as gtk_window_begin_move_drag expects; the 1 passed to it
    // is the same button the mask above tests.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(shell.window, 1, x, y, GDK_CURRENT_TIME);
}

// Commands that act on the window drop out of the chain to the null answer at the end, while
// queries return their value from their own branch. Only set_title reads the arguments.
Result<Json> window_command(Shell& shell, const std::string& command, const Json& args) {
    // Must stay ahead of everything else, because the branches below hand the window to GTK
    // without testing it again.
    if (!shell.window) return AppError::message("window main is gone");
    GtkWindow* w = shell.window;
    auto state = window_state(shell);
    if (command == "minimize") gtk_window_iconify(w);
    else if (command == "maximize") gtk_window_maximize(w);
    else if (command == "unmaximize") gtk_window_unmaximize(w);
    else if (command == "toggle_maximize" || command == "internal_toggle_maximize") toggle_maximize(shell);
    else if (command == "close") gtk_window_close(w);
    else if (command == "start_dragging") start_dragging(shell);
    else if (command == "is_maximized") return Json(bool(gtk_window_is_maximized(w)));
    else if (command == "is_minimized") return Json(bool(state & GDK_WINDOW_STATE_ICONIFIED));
    else if (command == "is_fullscreen") return Json(bool(state & GDK_WINDOW_STATE_FULLSCREEN));
    else if (command == "is_focused") return Json(bool(gtk_window_is_active(w)));
    else if (command == "is_visible") return Json(bool(gtk_widget_get_visible(GTK_WIDGET(w))));
    else if (command == "is_decorated") return Json(bool(gtk_window_get_decorated(w)));
    else if (command == "is_resizable") return Json(bool(gtk_window_get_resizable(w)));
    else if (command == "is_maximizable" || command == "is_minimizable" || command == "is_closable" ||
             command == "is_enabled")
        return Json(true);
    else if (command == "scale_factor") return Json(gtk_widget_get_scale_factor(GTK_WIDGET(w)));
    else if (command == "title") return Json(gtk_window_get_title(w) ? gtk_window_get_title(w) : "");
    else if (command == "set_title") {
        if (!args.contains("value") || !args["value"].is_string())
            return AppError::message("invalid args `value` for command `set_title`: expected a string");
        gtk_window_set_title(w, args["value"].get<std::string>().c_str());
    } else if (command == "inner_size" || command == "outer_size") {
        // GTK reports the size in logical pixels, so it is multiplied by the scale factor to give
        // device pixels: 800 by 600 at scale 2 answers 1600 by 1200.
        int width = 0, height = 0;
        gtk_window_get_size(w, &width, &height);
        int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        return Json{{"width", width * scale}, {"height", height * scale}};
    } else return unavailable("window", command);
    return Json(nullptr);
}

// The event name is checked before the command is looked at, so listen and unlisten also fail
// without one.
Result<Json> event_command(Shell& shell, const std::string& command, const Json& args) {
    auto event = args.contains("event") && args["event"].is_string() ? args["event"].get<std::string>() : "";
    if (event.empty()) return AppError::message("invalid args `event` for command `" + command + "`: expected a string");
    // Answers with the current id and then steps the counter, so successive listen calls get
    // different ids. No listener is recorded here, which is why unlisten has nothing to undo.
    if (command == "listen") return Json(shell.next_listener_id++);
    if (command == "unlisten") return Json(nullptr);
    if (command == "emit" || command == "emit_to") {
        // An event sent without a payload goes out with JSON null in its place.
        shell.state.app.emit(event, args.contains("payload") ? args["payload"] : Json(nullptr));
        return Json(nullptr);
    }
    return unavailable("event", command);
}

Result<Json> app_command(Shell& shell, const std::string& command) {
    const auto& pkg = shell.context.package;
    if (command == "version") return Json(pkg.version.text());
    if (command == "name") return Json(pkg.name);
    if (command == "identifier") return Json(shell.context.settings.identifier);
    // These functions report the WebKit library loaded at run time, which can differ from the
    // headers the program was built with.
    if (command == "shell_version")
        return Json(std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
                    "." + std::to_string(webkit_get_micro_version()));
    return unavailable("app", command);
}

Result<Json> opener_command(Shell& shell, const std::string& command, const Json& args) {
    if (command != "open_url") return unavailable("opener", command);
    if (!args.contains("url") || !args["url"].is_string())
        return AppError::message("invalid args `url` for command `open_url`: expected a string");
    auto url = args["url"].get<std::string>();
    if (!shell::opener_allows(shell.context.permissions, url)) return AppError::message("Not allowed to open url " + url);
    GError* err = nullptr;
    // On failure GLib fills err and leaves it to the caller to free, so the message is copied
    // before g_clear_error releases it.
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) {
        std::string text = err ? err->message : "unknown error";
        g_clear_error(&err);
        return AppError::message("failed to open url: " + text);
    }
    return Json(nullptr);
}

Result<Json> process_command(Shell& shell, const std::string& command, const Json& args) {
    // The flag is set before quit_shell is called, so it is already in place for whatever runs
    // while the shell shuts down.
    if (command == "restart") shell.restart_requested = true;
    else if (command != "exit") return unavailable("process", command);
    // A restart quits with code 0, and so does an exit whose code is missing or is not an integer.
    int code = command == "exit" && args.contains("code") && args["code"].is_number_integer() ? args["code"].get<int>() : 0;
    quit_shell(shell, code);
    return Json(nullptr);
}

// Fits a bare success or failure into the answer type of the commands; success has no value to
// report and becomes JSON null.
Result<Json> null_or_error(Status status) {
    if (!status.ok()) return status.take_error();
    return Json(nullptr);
}

// Network and disk work run on a worker; the answer comes back on the main thread.
void updater_command(Shell& shell, const std::string& command, PluginDone done) {
    // Names are settled here, so the last arm of the choice made on the worker can only be
    // download_and_install.
    if (command != "check" && command != "download" && command != "install" && command != "download_and_install")
        return done(unavailable("updater", command));
    // A session driven by WebDriver is a test: it never reaches the maker's update server.
    if (shell.options.automation) return done(AppError::message("updates are off in automated sessions"));
    // The updater is built on first use and kept for later calls. If its settings cannot be read
    // nothing is stored, so the next call tries again.
    if (!shell.updater) {
        const auto& plugins = shell.context.settings.plugins;
        auto settings = updater::read_updater_settings(plugins.contains("updater") ? plugins["updater"] : Json(),
                                                       shell.context.package.version.text(), platform::executable_path());
        if (!settings.ok()) return done(settings.take_error());
        shell.updater = std::make_unique<updater::Updater>(std::move(settings).value());
    }
    // The job holds the shell by reference, so the shell has to outlive it. The command and done
    // are held by value, because the job may still be running after this function has returned.
    shell.workers.execute([&shell, command, done = std::move(done)] {
        shell.work.run([&shell, command, done] {
            auto& u = *shell.updater;
            Result<Json> answer = command == "check"      ? u.check()
                                  : command == "download" ? null_or_error(u.download())
                                  : command == "install"  ? null_or_error(u.install())
                                                          : null_or_error(u.download_and_install());
            // The callback borrows answer and done from this frame, so run_on_main_thread must not
            // return before the callback has finished.
            platform::run_on_main_thread([&] { done(std::move(answer)); });
        });
    });
}

// --- file dialogs ---------------------------------------------------------------------------

struct DialogCall {
    // Holds the reference returned by gtk_file_chooser_native_new; on_dialog_response drops it.
    GtkFileChooserNative* chooser;
    // Sets the shape of the answer: an array even when one file was picked, or else a single path.
    bool multiple;
    PluginDone done;
};

void add_filters(GtkFileChooser* chooser, const Json& args) {
    if (!args.contains("filters") || !args["filters"].is_array()) return;
    for (const auto& f : args["filters"]) {
        if (!f.is_object()) continue;
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.value("name", std::string()).c_str());
        if (f.contains("extensions") && f["extensions"].is_array())
            for (const auto& ext : f["extensions"])
                if (ext.is_string()) {
                    // Each extension is added as given and again in upper case: ttf gives *.ttf
                    // and *.TTF, while a mixed form such as *.Ttf gets no pattern of its own.
                    std::string e = ext.get<std::string>();
                    gtk_file_filter_add_pattern(filter, ("*." + e).c_str());
                    // toupper is undefined for negative values, which a plain char can hold, hence
                    // the cast to unsigned char first.
                    for (auto& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    gtk_file_filter_add_pattern(filter, ("*." + e).c_str());
                }
        // The chooser takes ownership of the filter, so it is not released here.
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

void on_dialog_response(GtkNativeDialog*, gint response, gpointer data) {
    // Takes back the record allocated in dialog_command and frees it on return, so this handler
    // must run only once for a dialog.
    std::unique_ptr<DialogCall> call(static_cast<DialogCall*>(data));
    // Stays null when the user cancels or closes the dialog; the page gets that as a normal
    // answer, not as an error.
    Json result = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        // Both the list and the names in it belong to the caller: each name is freed in the loop
        // once copied, the list itself afterwards.
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(call->chooser));
        Json paths = Json::array();
        for (GSList* it = files; it; it = it->next) {
            paths.push_back(base::json_lossy_text(static_cast<char*>(it->data)));
            g_free(it->data);
        }
        g_slist_free(files);
        if (call->multiple) result = paths;
        else if (!paths.empty()) result = paths.front();
    }
    g_object_unref(call->chooser);
    call->done(std::move(result));
}

// Shows the chooser and returns without waiting for the user; the answer comes later through
// on_dialog_response. That is why done moves into a heap record instead of being called here,
// except for an unsupported command, which is answered at once.
void dialog_command(Shell& shell, const std::string& command, const Json& args, PluginDone done) {
    if (command != "open" && command != "save") {
        done(unavailable("dialog", command));
        return;
    }
    bool save = command == "save";
    // Both options count only for open; a save dialog ignores them and asks for one file name.
    bool directory = !save && args.value("directory", false);
    bool multiple = !save && args.value("multiple", false);
    auto action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                       : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string title = args.contains("title") && args["title"].is_string() ? args["title"].get<std::string>() : "";
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), shell.window,
                                                                action, save ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_select_multiple(fc, multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    add_filters(fc, args);
    if (args.contains("defaultPath") && args["defaultPath"].is_string()) {
        std::filesystem::path p = args["defaultPath"].get<std::string>();
        // For save the path is split: /home/a/out.zip opens /home/a and proposes out.zip, while a
        // bare out.zip sets only the name. For open the whole path is taken as the starting
        // folder.
        if (save) {
            if (p.has_parent_path()) gtk_file_chooser_set_current_folder(fc, p.parent_path().c_str());
            gtk_file_chooser_set_current_name(fc, p.filename().c_str());
        } else {
            gtk_file_chooser_set_current_folder(fc, p.c_str());
        }
    }
    auto* call = new DialogCall{chooser, multiple, std::move(done)};
    // Connected before the dialog is shown, so no response can arrive without a handler.
    g_signal_connect(chooser, "response", G_CALLBACK(on_dialog_response), call);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace

// Routes a call by module name. The dialog and updater branches take done over because their
// answer may come after this function returns; the other branches have their result in hand and
// pass it to done here.
void run_plugin_command(Shell& shell, const std::string& module, const std::string& command, const Json& args,
                        PluginDone done) {
    if (module == "dialog") return dialog_command(shell, command, args, std::move(done));
    if (module == "window") return done(window_command(shell, command, args));
    if (module == "event") return done(event_command(shell, command, args));
    if (module == "app") return done(app_command(shell, command));
    if (module == "opener") return done(opener_command(shell, command, args));
    if (module == "process") return done(process_command(shell, command, args));
    if (module == "updater") return updater_command(shell, command, std::move(done));
    done(unavailable(module, command));
}

}  // namespace zelk::shell
