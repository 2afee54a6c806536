/*
 * Runs the GTK application from registration to exit. build_shell creates it and connects the
 * command-line signal, then run_shell registers it and enters the loop. The signal arrives in the
 * first instance both for its own launch, which builds the window and runs setup, and for later
 * launches, which go to the second_launch callback. Shell carries the window, the exit code and
 * the restart request between these steps, and run_shell reads the last two once the loop has
 * ended.
 */
#include <gio/gio.h>

#include <cstdio>

#include "base/identity.h"
#include "base/logging.h"
#include "base/panic.h"
#include "shell/gtk_shell_internal.h"
#include "platform/main_thread.h"
#include "platform/paths.h"

namespace zelk::shell {
namespace {

// Started from a menu, nobody reads stderr: the reason is shown in a window of its own, and the
// program ends once it is closed.
void show_startup_failure(Shell& shell, const std::string& reason) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                               "%s cannot start", base::kProductName);
    // The reason is passed as an argument to "%s", so a percent sign in it is shown and not taken
    // as a format.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), base::kProductName);
    // GtkApplication keeps running while it has a window, and this call returns before the dialog
    // is answered.
    gtk_window_set_application(GTK_WINDOW(dialog), shell.app);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer app) {
                         gtk_widget_destroy(GTK_WIDGET(d));
                         g_application_quit(G_APPLICATION(app));
                     }),
                     shell.app);
    gtk_widget_show(dialog);
}

void start_primary(Shell& shell) {
    if (shell.window) {
        present_main_window(shell);
        return;
    }
    create_web_context(shell);
    create_main_window(shell);
    Status setup = shell.callbacks.setup ? shell.callbacks.setup() : base::ok_status();
    if (!setup.ok()) {
        const std::string reason = setup.error().display();
        base::log_error(base::kAppTarget, "{} cannot start: {}", base::kProductName, reason);
        std::fprintf(stderr, "%s cannot start: %s\n", base::kProductName, reason.c_str());
        // Closing the dialog only quits the loop, whose own status would be 0; run_shell returns
        // this value instead.
        shell.exit_code = kExitStartupFailed;
        show_startup_failure(shell, reason);
        return;
    }
    present_main_window(shell);
}

// The return value becomes the exit status of the process that was launched, so a later launch
// ends with 0 once its arguments are handed over.
int on_command_line(GApplication*, GApplicationCommandLine* line, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (!g_application_command_line_get_is_remote(line)) {
        // The first instance never looks at its own arguments.
        start_primary(shell);
        return 0;
    }
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(line, &argc);
    // The strings are copied because the array is ours to free; cwd below belongs to the command
    // line object and is not freed.
    std::vector<std::string> args(argv, argv + argc);
    g_strfreev(argv);
    const gchar* cwd = g_application_command_line_get_cwd(line);
    if (shell.callbacks.second_launch) shell.callbacks.second_launch(args, cwd ? cwd : "");
    return 0;
}

// The program path replaces args[0], so {"zelk", "x"} starts the executable with just "x". The
// argv pointers reach into exe and args, which have to stay alive until the spawn returns. A
// failure is only logged.
void relaunch(const std::vector<std::string>& args) {
    std::vector<gchar*> argv;
    std::string exe = platform::executable_path().string();
    argv.push_back(exe.data());
    for (size_t i = 1; i < args.size(); ++i) argv.push_back(const_cast<gchar*>(args[i].c_str()));
    argv.push_back(nullptr);
    GError* err = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &err)) {
        base::log_error(base::kAppTarget, "restart failed: {}", err->message);
        g_error_free(err);
    }
}

}  // namespace

Shell::~Shell() {
    workers.execute([this] { work.wait(); });
    if (content_manager) g_object_unref(content_manager);
    if (web_context) g_object_unref(web_context);
    // This is already null after a restart, since run_shell clears it before starting the new
    // process.
    if (app) g_object_unref(app);
}

Result<std::shared_ptr<Shell>> build_shell(const shell::AppContext& context, commands::AppState& state,
                                           const commands::Dispatcher& dispatcher, ShellCallbacks callbacks,
                                           ShellOptions options) {
    if (!g_application_id_is_valid(context.settings.identifier.c_str()))
        return AppError::message("invalid application identifier: " + context.settings.identifier);
    auto shell = std::make_shared<Shell>(context, state, dispatcher, std::move(callbacks), options);
    shell->events = std::make_shared<WebViewEvents>();
    state.app.events = shell->events;
    shell->app = gtk_application_new(context.settings.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    if (!shell->app) return AppError::message("the GTK application could not be created");
    // The handler gets a plain pointer that holds no reference, so the caller must keep the Shell
    // alive while the application runs.
    g_signal_connect(shell->app, "command-line", G_CALLBACK(on_command_line), shell.get());
    return shell;
}

int run_shell(Shell& shell, int argc, char** argv) {
    GError* err = nullptr;
    // Registering before g_application_run lets a failure be handled here; left to the run itself,
    // it would end the program.
    if (!g_application_register(G_APPLICATION(shell.app), nullptr, &err)) {
        // Without a session bus there is no single instance, but the window still opens.
        base::log_warn(base::kAppTarget, "single instance unavailable: {}", err ? err->message : "unknown error");
        g_clear_error(&err);
        // Flags can change only while the application is unregistered, which it still is here. The
        // call replaces the whole set, so the command-line flag is repeated; without it
        // on_command_line would not be called.
        g_application_set_flags(G_APPLICATION(shell.app),
                                static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                                               G_APPLICATION_NON_UNIQUE));
    }
    platform::open_main_thread_calls();
    int status = g_application_run(G_APPLICATION(shell.app), argc, argv);
    platform::close_main_thread_calls();
    if (shell.restart_requested) {
        // Give up the bus name first, or the new process would hand itself over to this one.
        g_clear_object(&shell.app);
        relaunch(std::vector<std::string>(argv, argv + argc));
    }
    // A code set by quit_shell or a failed start wins over GLib's status; zero leaves that status
    // in place.
    return shell.exit_code != 0 ? shell.exit_code : status;
}

void quit_shell(Shell& shell, int exit_code) {
    shell.exit_code = exit_code;
    g_application_quit(G_APPLICATION(shell.app));
}

// Serves both the first showing and later requests to bring the window forward; before the window
// exists it does nothing.
void present_main_window(Shell& shell) {
    if (!shell.window) return;
    gtk_widget_show(GTK_WIDGET(shell.window));
    gtk_window_deiconify(shell.window);
    gtk_window_present(shell.window);
}

}  // namespace zelk::shell
