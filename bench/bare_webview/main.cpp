// The benchmark's baseline: a bare WebKitGTK window showing one tiny page, launched through
// WebKitWebDriver exactly as the app is, so start to first paint can be compared.
// `--page FILE` shows FILE's HTML instead of the built-in page.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=utf-8><title>bare</title></head>"
    "<body><h1>Hello</h1></body></html>";

// Handed to the signal callbacks by address, so they can be connected while view is still null;
// main fills it in once the widget exists.
struct Bare {
    WebKitWebView* view = nullptr;
};

// Returns the view already in the window instead of making another, so the driver steers the page
// whose paint is timed.
WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) { return static_cast<Bare*>(data)->view; }

// Second link of the chain: the context announces a session here, and the session then asks
// on_automation_view for its view. The same Bare pointer is passed along.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), data);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    bool automation = false;
    const char* page_file = nullptr;
    for (int i = 1; i < argc; ++i) {
        automation = automation || std::strcmp(argv[i], "--automation") == 0;
        // The extra ++i steps over the file name, so it is not read as an option. A trailing
        // --page with no name after it is ignored.
        if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) page_file = argv[++i];
    }
    gchar* page = nullptr;
    if (page_file && !g_file_get_contents(page_file, &page, nullptr, nullptr)) {
        g_printerr("cannot read the page %s\n", page_file);
        return 1;
    }

    Bare bare;
    WebKitWebContext* context = webkit_web_context_new();
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &bare);
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // Both properties can be set only during construction, hence g_object_new with a property
    // list.
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "is-controlled-by-automation", automation, nullptr));
    bare.view = WEBKIT_WEB_VIEW(view);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(bare.view, page ? page : kPage, "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    g_object_unref(context);
    g_free(page);
    return 0;
}
