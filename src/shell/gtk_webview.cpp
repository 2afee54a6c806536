// The web view of window "main": its protocols, the command bridge and navigation policy.
#include <libsoup/soup.h>

#include "base/bounded_json.h"
#include "shell/csp.h"
#include "base/identity.h"
#include "base/logging.h"
#include "shell/permissions.h"
#include "shell/asset_protocol.h"
#include "shell/bridge_script.h"
#include "shell/gtk_shell_internal.h"
#include "shell/navigation.h"
#include "platform/paths.h"

namespace zelk::shell {

// Hands the whole body to WebKit without a second copy: the string moves to the heap and the
// GBytes deletes it once its last holder lets go. The response and the stream keep their own
// references, so the unrefs at the end drop just the ones made here.
void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type, std::string body,
                    const std::vector<std::pair<std::string, std::string>>& headers) {
    // Read before the move below, which leaves `body` without its text.
    gsize size = body.size();
    auto* heap = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(heap->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); },
                                               heap);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, std::string(content_type).c_str());
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers) soup_message_headers_append(h, name.c_str(), value.c_str());
    // The response takes ownership of the header list here, so it has no unref among those below.
    webkit_uri_scheme_response_set_http_headers(response, h);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

namespace {

// Gives both the one-time addresses and the asset lookup the same decoded path. A null or empty
// path becomes "/", "/a%20b" becomes "/a b", and a path that cannot be decoded is used as it came.
std::string request_path(WebKitURISchemeRequest* request) {
    const char* raw = webkit_uri_scheme_request_get_path(request);
    std::string path = raw && *raw ? raw : "/";
    auto decoded = percent_decode(path);
    return decoded ? *decoded : path;
}

void serve_app(WebKitURISchemeRequest* request, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    const auto& table = *shell.context.assets;
    const std::string path = request_path(request);
    // One-time addresses come first: they are not in the asset table, so the lookup below would
    // answer them with 404. After true the request belongs to the handoff code and must not be
    // finished again here.
    if (serve_handoff(shell, request, path)) return;
    auto resolved = shell::resolve_asset(table, path);
    if (!resolved) {
        finish_request(request, 404, "text/plain", "not found", {});
        return;
    }
    // Type and script hashes go by the path the lookup settled on, not by the one requested.
    auto type = shell::content_type_for(resolved->path);
    std::vector<std::pair<std::string, std::string>> headers;
    if (type == "text/html") {
        // The finished HTML and its policy come out of one call and have to travel together,
        // because a nonce in the policy matches just the document made with it. That is also why
        // the page is marked no-store below. Other asset types go out without either header.
        auto doc = shell::complete_document(std::move(resolved->bytes),
                                          shell.context.settings.security.content_security_policy,
                                          table.hash_sources(resolved->path), shell::random_nonce);
        resolved->bytes = std::move(doc.html);
        headers.emplace_back("Content-Security-Policy", doc.policy);
        headers.emplace_back("Cache-Control", "no-store");
    }
    finish_request(request, 200, type, std::move(resolved->bytes), headers);
}

// Carries a finished read from the worker to the main thread. `request` is a plain pointer:
// deleting this struct does not release the reference taken in serve_asset_request, so the
// main-thread callback does that itself.
struct PendingAsset {
    WebKitURISchemeRequest* request;
    AssetResponse response;
};

// File reads run on a worker so that a large font never stalls the window; the request is
// finished on the main thread.
void serve_asset_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    // Stays empty when the request has no Range header, which serve_asset can tell apart from a
    // header with empty text. The value is copied because the header list owns the original.
    std::optional<std::string> range;
    if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request))
        if (const char* r = soup_message_headers_get_one(h, "Range")) range = r;
    std::string url = webkit_uri_scheme_request_get_uri(request);
    // Keeps the request alive after this handler returns, until the main-thread callback has
    // finished it and drops this reference.
    g_object_ref(request);
    auto scope = shell.state.app.asset_scope;
    // Calling run from inside execute puts the task in the shell's own arena; called directly, it
    // would go to the arena of the main thread. execute waits for the task to be queued, not for
    // the file to be read. The task captures its own copies and does not touch the Shell.
    shell.workers.execute([&shell, request, url = std::move(url), range = std::move(range), scope] {
        shell.work.run([request, url, range, scope] {
            auto* pending = new PendingAsset{request, serve_asset(url, range, *scope)};
            // The page's origin differs from the asset origin; fonts need the CORS grant to load.
            pending->response.headers.emplace_back("Access-Control-Allow-Origin", "*");
            // With the main loop running, a call from a worker is queued there. The unique_ptr
            // frees the struct when the callback ends, after the request has been finished and
            // released.
            g_main_context_invoke(nullptr, [](gpointer p) -> gboolean {
                std::unique_ptr<PendingAsset> pa(static_cast<PendingAsset*>(p));
                auto& r = pa->response;
                finish_request(pa->request, r.status, r.content_type, std::move(r.body), r.headers);
                g_object_unref(pa->request);
                return G_SOURCE_REMOVE;
            }, pending);
        });
    });
}

// Hands the automation session the existing view instead of making another. The pointer is null
// before create_web_view has run and after the window is destroyed.
WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Shell*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, base::kProductName);
    webkit_application_info_set_version(info, 1, 1, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // `data` is the Shell given to create_web_context, passed on so that on_automation_view can
    // find the view.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), data);
}

// --- the bridge ---------------------------------------------------------------------------

// A reply waiting for its command, with the message's own script context: WebKitGTK expects
// reply values made there. Values made in a script context of our own (a second script engine in
// this process) now and then crashed the window when WebKitGTK let go of its idle shared one.
// Made and ended on the main thread only: the context must never be let go of on a worker.
struct ReplyTo {
    WebKitScriptMessageReply* reply;
    JSCContext* js;

    // Takes its own references because a command may answer long after the signal handler that
    // lent these two has returned.
    ReplyTo(WebKitScriptMessageReply* r, JSCContext* context)
        : reply(webkit_script_message_reply_ref(r)), js(JSC_CONTEXT(g_object_ref(context))) {}
    // A copy would release both references a second time in its destructor.
    ReplyTo(const ReplyTo&) = delete;
    ReplyTo& operator=(const ReplyTo&) = delete;
    ~ReplyTo() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(js);
    }
};

// Borrows the context and the reply, so it serves both the immediate refusals in on_bridge_message
// and the delayed answers sent through `answer`.
void send_reply(JSCContext* js, WebKitScriptMessageReply* reply, const std::string& text) {
    JSCValue* value = jsc_value_new_string(js, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

// Answers once, on the main thread, and ends the wait.
void answer(ReplyTo* to, const std::string& text) {
    // Takes ownership, so `to` is gone when this returns. A path that gets a ReplyTo has to end in
    // exactly one call: a second would use freed memory, and none would leave the page waiting and
    // both references held.
    std::unique_ptr<ReplyTo> owned(to);
    send_reply(owned->js, owned->reply, text);
}

// Deleting this does not delete `to`; `answer` does that.
struct PendingReply {
    ReplyTo* to;
    std::string text;
};

std::string reply_text(const Result<Json>& r) {
    if (!r.ok()) return bridge_reply_error(r.error().display());
    // Compact output, with invalid UTF-8 replaced by U+FFFD. The default handler would throw on
    // such bytes, and the page would get no answer. Plug-in results are sent inline, whatever
    // their size.
    return bridge_reply_ok(r.value().dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Runs on a worker; the reply goes back on the main thread.
void run_app_command(Shell& shell, std::string name, Json args, ReplyTo* to) {
    // Moved, never copied, on their way: a file's bytes ride in them.
    shell.workers.execute([&shell, name = std::move(name), args = std::move(args), to]() mutable {
        // execute waits for this outer step, so the uploads are taken out of the store before
        // run_app_command returns, and `args` already holds the bytes when it moves into the task.
        // A failed claim is carried along and answered from the task, without running the command.
        auto claimed = claim_uploads(shell.uploads, args);
        shell.work.run([&shell, name = std::move(name), args = std::move(args), claimed = std::move(claimed), to] {
            std::string text;
            if (!claimed.ok()) {
                text = bridge_reply_error(claimed.error().display());
            } else {
                // The command runs off the main thread, so a slow one does not hold up the window.
                // A large result may be parked here, in which case the text sent back names its
                // address.
                auto r = shell.dispatcher.invoke(name, args, shell.state);
                text = r.ok ? reply_for_result(shell, std::move(r.json)) : bridge_reply_error(r.error_text);
            }
            auto* pending = new PendingReply{to, std::move(text)};
            g_main_context_invoke(nullptr, [](gpointer p) -> gboolean {
                std::unique_ptr<PendingReply> pr(static_cast<PendingReply*>(p));
                answer(pr->to, pr->text);
                return G_SOURCE_REMOVE;
            }, pending);
        });
    });
}

// Each path returns TRUE, having either replied at once or passed a ReplyTo to code that answers
// later. Checks go from cheap to costly: the page's address, the JSON, the message's shape, then
// permission for plug-in calls.
gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    JSCContext* js = jsc_value_get_context(value);
    // The view is null once the window is destroyed; a late message is then refused like one from
    // a foreign page.
    const char* uri = shell.view ? webkit_web_view_get_uri(shell.view) : nullptr;
    if (!uri || !is_app_origin(uri)) {
        send_reply(js, reply, bridge_reply_error("commands are only accepted from the application's own pages"));
        return TRUE;
    }
    // Can be null for a value with no JSON form, such as undefined; the parser then gets empty
    // text. The buffer is freed right after parsing, ahead of the early returns.
    char* text = jsc_value_to_json(value, 0);
    // Arguments are copied on their way to a command: a bounded depth keeps that copy shallow.
    // The picked image travels as its path; its bytes, sent as well, are never read.
    auto parsed = base::parse_command_payload(text ? text : "", "imageBytes");
    g_free(text);
    if (!parsed.ok()) {
        send_reply(js, reply, bridge_reply_error("malformed command message: " + parsed.error().display()));
        return TRUE;
    }
    Json message = std::move(parsed).value();
    // The order matters: indexing a non-object with a key throws, and indexing an object with a
    // missing key would insert a null.
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        send_reply(js, reply, bridge_reply_error("malformed command message"));
        return TRUE;
    }
    std::string name = message["cmd"].get<std::string>();
    // Missing or null arguments become an empty object, so {"cmd": "x"} and {"cmd": "x", "args":
    // null} reach the command alike.
    Json args = message.contains("args") && !message["args"].is_null() ? std::move(message["args"]) : Json::object();

    if (name.starts_with(shell::kPluginPrefix)) {
        auto call = shell::parse_plugin_key(name);
        // A name that does not parse turns into an error status here, so `call` is known to hold a
        // value once `allowed` is ok. The dereferences below rely on that.
        Status allowed = call ? shell::check_permission(shell.context.permissions, name, shell.context.main_window().label)
                              : Status(AppError::message("malformed plugin command " + name));
        if (!allowed.ok()) {
            send_reply(js, reply, bridge_reply_error(allowed.error().display()));
            return TRUE;
        }
        auto* to = new ReplyTo(reply, js);
        // std::function needs a copyable callable, so the lambda holds a plain pointer rather than
        // a unique_ptr. That works because run_plugin_command promises to call it exactly once, on
        // the main thread. Arguments go in as they are, without claim_uploads.
        run_plugin_command(shell, call->module, call->command, args, [to](Result<Json> r) { answer(to, reply_text(r)); });
        return TRUE;
    }
    run_app_command(shell, std::move(name), std::move(args), new ReplyTo(reply, js));
    return TRUE;
}

// --- navigation -----------------------------------------------------------------------------

void open_in_browser(const char* uri) {
    GError* err = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &err)) {
        base::log_warn(base::kAppTarget, "could not open {} in the browser: {}", uri, err ? err->message : "");
        g_clear_error(&err);
    }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // FALSE leaves other decisions, such as those about responses, to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    switch (classify_navigation(uri ? uri : "", type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)) {
        case NavigationChoice::LoadInApp:
            webkit_policy_decision_use(decision);
            break;
        // The link goes to the desktop's handler and the view stays on its current page.
        case NavigationChoice::OpenInBrowser:
            open_in_browser(uri);
            webkit_policy_decision_ignore(decision);
            break;
        case NavigationChoice::Ignore:
            webkit_policy_decision_ignore(decision);
            break;
    }
    return TRUE;
}

}  // namespace

// Has to run before create_web_view, which builds the view on this context. The scheme handlers
// keep a plain pointer to `shell`, so it must outlive the context.
void create_web_context(Shell& shell) {
    auto base = platform::local_data_dir() / "webview";
    // The directories are set at construction because they cannot be changed later. The temporary
    // paths live until the end of this statement, by which time GObject has copied the strings.
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", (base / "data").c_str(), "base-cache-directory", (base / "cache").c_str(), nullptr);
    shell.web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(shell.web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell.web_context);
    for (const char* scheme : {"zelk", "asset"}) {
        // Secure makes WebKit treat the scheme like https, so loading assets does not count as
        // mixed content. CORS-enabled lets the page make cross-origin requests to it, which the
        // Access-Control-Allow-Origin header on assets then grants.
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    webkit_web_context_register_uri_scheme(shell.web_context, "zelk", serve_app, &shell, nullptr);
    webkit_web_context_register_uri_scheme(shell.web_context, "asset", serve_asset_request, &shell, nullptr);

    if (shell.options.automation) {
        webkit_web_context_set_automation_allowed(shell.web_context, TRUE);
        g_signal_connect(shell.web_context, "automation-started", G_CALLBACK(on_automation_started), &shell);
    }
}

GtkWidget* create_web_view(Shell& shell) {
    shell.content_manager = webkit_user_content_manager_new();
    // Limits the bridge script to the application's own pages; the null ends the list.
    const char* allow[] = {"zelk://localhost/*", nullptr};
    // Injected at document start so that the bridge exists before the page's own scripts run, and
    // in the top frame alone.
    WebKitUserScript* script =
        webkit_user_script_new(std::string(bridge_script()).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(shell.content_manager, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(shell.content_manager, kBridgeHandlerName,
                                                                           nullptr);
    // The part after "::" has to equal kBridgeHandlerName, or messages would arrive with no one to
    // answer them.
    g_signal_connect(shell.content_manager, "script-message-with-reply-received::zelk",
                     G_CALLBACK(on_bridge_message), &shell);

    // These three properties can be set only at construction, hence g_object_new. The widget
    // starts with a floating reference, which the container it is added to takes over;
    // `shell.view` does not own it.
    GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context,
                                                "user-content-manager", shell.content_manager,
                                                "is-controlled-by-automation", shell.options.automation, nullptr));
    shell.view = WEBKIT_WEB_VIEW(widget);
    shell.events->attach(shell.view);

    WebKitSettings* settings = webkit_web_view_get_settings(shell.view);
    webkit_settings_set_enable_developer_extras(settings, shell.options.automation);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, shell.options.automation);
    // The same colour as the frame in gtk_window.cpp, #0f1115: 0.059, 0.067 and 0.082 of 255 are
    // about 15, 17 and 21. No differently coloured area shows before the page paints.
    GdkRGBA background{0.059, 0.067, 0.082, 1.0};
    webkit_web_view_set_background_color(shell.view, &background);

    g_signal_connect(shell.view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
    // A page whose process has ended would leave a dead window: say why, and load it again.
    g_signal_connect(shell.view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
                         const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
                                           : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                               ? "went over its memory limit"
                                               : "was ended";
                         base::log_error(base::kAppTarget, "the page's process {}; loading the page again", why);
                         webkit_web_view_reload(view);
                     }),
                     nullptr);
    // A null widget tells WebKit that no new view was made, so a page cannot open a second window.
    g_signal_connect(shell.view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) {
                         return static_cast<GtkWidget*>(nullptr);
                     }),
                     nullptr);
    // Loading comes last, so the bridge, the policy handler and the event hooks are in place for
    // the first page.
    webkit_web_view_load_uri(shell.view, std::string(kAppStartUrl).c_str());
    return widget;
}

}  // namespace zelk::shell
