#pragma once
// What the shell's parts share; only for src/platform/gtk_*.cpp and shell_plugins.cpp.
#include <functional>
#include <memory>

#include <gtk/gtk.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>
#include <webkit2/webkit2.h>

#include "shell/gtk_shell.h"
#include "shell/handoff_store.h"
#include "shell/webview_events.h"
#include "updater/updater.h"

namespace zelk::shell {

struct Shell {
    const shell::AppContext& context;
    commands::AppState& state;
    const commands::Dispatcher& dispatcher;
    ShellCallbacks callbacks;
    ShellOptions options;

    GtkApplication* app = nullptr;
    GtkWindow* window = nullptr;
    GtkWidget* frame = nullptr;  // holds the resize edges around the view
    WebKitWebView* view = nullptr;
    WebKitWebContext* web_context = nullptr;
    WebKitUserContentManager* content_manager = nullptr;
    std::shared_ptr<WebViewEvents> events;

    tbb::task_arena workers;
    tbb::task_group work;
    int next_listener_id = 1;
    int last_width = 0, last_height = 0;
    int exit_code = 0;
    bool restart_requested = false;
    std::unique_ptr<updater::Updater> updater;  // made on the first updater call
    // Large replies waiting for the page to fetch them, and bytes the page uploaded for a command.
    ReplyStore replies{std::chrono::minutes(1), std::size_t{1} << 30};
    UploadStore uploads{std::chrono::minutes(1), std::size_t{1} << 30};

    Shell(const shell::AppContext& c, commands::AppState& s, const commands::Dispatcher& d, ShellCallbacks cb,
          ShellOptions o)
        : context(c), state(s), dispatcher(d), callbacks(std::move(cb)), options(o) {}
    ~Shell();
};

// Answers one shell or plug-in call; `done` runs exactly once, on the main thread.
using PluginDone = std::function<void(Result<Json>)>;
void run_plugin_command(Shell& shell, const std::string& module, const std::string& command, const Json& args,
                        PluginDone done);

// Window pieces (gtk_window.cpp).
void create_main_window(Shell& shell);
void save_main_window_state(Shell& shell);

// Web view pieces (gtk_webview.cpp).
void create_web_context(Shell& shell);
GtkWidget* create_web_view(Shell& shell);
void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type, std::string body,
                    const std::vector<std::pair<std::string, std::string>>& headers);

// The one-time addresses under zelk://localhost/ (gtk_handoff.cpp).
// True when `path` is one of them; the request is then answered (now or later, on the main thread).
bool serve_handoff(Shell& shell, WebKitURISchemeRequest* request, std::string_view path);
// The bridge's reply text for a successful command: a large result is parked for the page to
// fetch, and the reply names its address. Any thread.
std::string reply_for_result(Shell& shell, std::string result_json);

}  // namespace zelk::shell
