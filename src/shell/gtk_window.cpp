// Window "main": undecorated, with resize edges drawn by a thin frame around the web view.
#include "base/identity.h"
#include "base/logging.h"
#include "shell/gtk_shell_internal.h"
#include "shell/window_state.h"

namespace zelk::shell {
namespace {

// Both the margin that uncovers the frame around the view and the hit test in edge_at use this, so
// the visible border and the part that can be grabbed stay equal.
constexpr int kResizeBorder = 5;

std::filesystem::path state_file(const Shell& shell) {
    return shell.state.app.config_dir / kWindowStateFile;
}

bool is_maximized(GtkWindow* w) { return gtk_window_is_maximized(w); }

// Which edge of the frame a pointer position is on, if any.
bool edge_at(GtkWidget* frame, double x, double y, GdkWindowEdge& edge) {
    // In an 800 by 600 frame, (3, 300) is the west edge, and x = 795 is the first column of the
    // east one. When the result is false `edge` is left unset, so callers must not read it.
    int w = gtk_widget_get_allocated_width(frame), h = gtk_widget_get_allocated_height(frame);
    const int b = kResizeBorder * 2;  // corners are easier to grab than edges
    bool left = x < kResizeBorder, right = x >= w - kResizeBorder;
    bool top = y < kResizeBorder, bottom = y >= h - kResizeBorder;
    bool near_left = x < b, near_right = x >= w - b, near_top = y < b, near_bottom = y >= h - b;
    // Corners are tested before plain edges, which would otherwise claim them. At (3, 8) the point
    // is on the left edge and within 10 pixels of the top, so it counts as north-west.
    if ((top && near_left) || (left && near_top)) edge = GDK_WINDOW_EDGE_NORTH_WEST;
    else if ((top && near_right) || (right && near_top)) edge = GDK_WINDOW_EDGE_NORTH_EAST;
    else if ((bottom && near_left) || (left && near_bottom)) edge = GDK_WINDOW_EDGE_SOUTH_WEST;
    else if ((bottom && near_right) || (right && near_bottom)) edge = GDK_WINDOW_EDGE_SOUTH_EAST;
    else if (top) edge = GDK_WINDOW_EDGE_NORTH;
    else if (bottom) edge = GDK_WINDOW_EDGE_SOUTH;
    else if (left) edge = GDK_WINDOW_EDGE_WEST;
    else if (right) edge = GDK_WINDOW_EDGE_EAST;
    else return false;
    return true;
}

const char* cursor_name(GdkWindowEdge edge) {
    switch (edge) {
        case GDK_WINDOW_EDGE_NORTH_WEST: return "nw-resize";
        case GDK_WINDOW_EDGE_NORTH_EAST: return "ne-resize";
        case GDK_WINDOW_EDGE_SOUTH_WEST: return "sw-resize";
        case GDK_WINDOW_EDGE_SOUTH_EAST: return "se-resize";
        case GDK_WINDOW_EDGE_NORTH: return "n-resize";
        case GDK_WINDOW_EDGE_SOUTH: return "s-resize";
        case GDK_WINDOW_EDGE_WEST: return "w-resize";
        // East is the one value left of the eight.
        default: return "e-resize";
    }
}

gboolean on_frame_motion(GtkWidget* frame, GdkEventMotion* ev, gpointer) {
    GdkWindowEdge edge;
    GdkWindow* gdk_window = gtk_widget_get_window(frame);
    // There is no GdkWindow until the frame is realized.
    if (!gdk_window) return FALSE;
    GdkCursor* cursor = nullptr;
    if (edge_at(frame, ev->x, ev->y, edge))
        cursor = gdk_cursor_new_from_name(gtk_widget_get_display(frame), cursor_name(edge));
    // A null cursor restores the inherited one, which clears the resize arrow when the pointer is
    // on no edge.
    gdk_window_set_cursor(gdk_window, cursor);
    if (cursor) g_object_unref(cursor);
    return FALSE;
}

gboolean on_frame_press(GtkWidget* frame, GdkEventButton* ev, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    GdkWindowEdge edge;
    // edge_at comes last, so `edge` is set whenever the test lets the press through. A maximized
    // window is not resized by its edges.
    if (ev->button != 1 || is_maximized(shell.window) || !edge_at(frame, ev->x, ev->y, edge)) return FALSE;
    // The window manager carries out the drag, so it needs screen coordinates and the event's
    // time, not positions inside the frame.
    gtk_window_begin_resize_drag(shell.window, edge, static_cast<gint>(ev->button), static_cast<gint>(ev->x_root),
                                 static_cast<gint>(ev->y_root), ev->time);
    return TRUE;
}

// The margin is what uncovers the frame and lets it receive the pointer: with 5 on each side, an
// 800 by 600 frame holds a 790 by 590 view. With 0 the view covers it all.
void set_view_margin(Shell& shell, int margin) {
    if (!shell.view) return;
    GtkWidget* v = GTK_WIDGET(shell.view);
    gtk_widget_set_margin_start(v, margin);
    gtk_widget_set_margin_end(v, margin);
    gtk_widget_set_margin_top(v, margin);
    gtk_widget_set_margin_bottom(v, margin);
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* ev, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    bool full = ev->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);
    set_view_margin(shell, full ? 0 : kResizeBorder);
    return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* ev, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    // The remembered size starts at 0 by 0, so the first real size is reported too.
    if (ev->width == shell.last_width && ev->height == shell.last_height) return FALSE;  // a move
    shell.last_width = ev->width;
    shell.last_height = ev->height;
    shell.state.app.emit(kResizeEvent, Json{{"width", ev->width}, {"height", ev->height}});
    return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    // The callback runs before the state is saved, while the window still exists. Once this
    // handler returns, GTK destroys the window and its geometry can no longer be read.
    if (shell.callbacks.close_requested) shell.callbacks.close_requested();
    save_main_window_state(shell);
    return FALSE;  // the close goes ahead
}

// A remembered position is used only while some monitor still shows the window's top edge.
bool on_some_monitor(GtkWindow* w, const WindowGeometry& g) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle area;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
        // The strip is the window's top 40 pixels, and at least 40 pixels of its width must be on
        // one monitor. With a single monitor 1920 wide, an 800-wide window at x = 1880 passes with
        // exactly 40, while at x = 1900 just 20 remain and it is centred instead.
        GdkRectangle top{g.x, g.y, g.width, 40}, hit;
        if (gdk_rectangle_intersect(&area, &top, &hit) && hit.width >= 40) return true;
    }
    return false;
}

GdkPixbuf* icon_pixbuf(const shell::IconRgba& rgba) {
    // Copies the pixels, and the pixbuf keeps its own reference to that copy, so the icon does not
    // depend on `rgba` staying alive. The array must hold four bytes per pixel with no padding
    // between rows.
    GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
    GdkPixbuf* pb = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, shell::kIconSize, shell::kIconSize,
                                              shell::kIconSize * 4);
    g_bytes_unref(bytes);
    return pb;
}

void apply_frame_style(GtkWidget* frame) {
    GtkCssProvider* css = gtk_css_provider_new();
    // The selector must match the widget name given to the frame in create_main_window.
    gtk_css_provider_load_from_data(css, "#zelk-frame { background-color: #0f1115; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(frame), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

}  // namespace

// Builds the window from its configuration, lays the saved state over that, then puts the view
// inside the frame. `shell.app`, `shell.web_context` and `shell.events` must be set beforehand, as
// this function and create_web_view use them.
void create_main_window(Shell& shell) {
    const auto& cfg = shell.context.main_window();
    GtkWidget* w = gtk_application_window_new(shell.app);
    shell.window = GTK_WINDOW(w);
    gtk_widget_set_name(w, cfg.label.c_str());
    gtk_window_set_title(shell.window, cfg.title.c_str());
    gtk_window_set_decorated(shell.window, cfg.decorations);
    gtk_window_set_resizable(shell.window, cfg.resizable);
    gtk_window_set_deletable(shell.window, cfg.closable);
    gtk_window_set_focus_on_map(shell.window, cfg.focus);
    GdkPixbuf* icon = icon_pixbuf(shell.context.default_window_icon);
    gtk_window_set_icon(shell.window, icon);
    g_object_unref(icon);
    gtk_widget_set_size_request(w, static_cast<int>(cfg.min_width.value_or(1)),
                                static_cast<int>(cfg.min_height.value_or(1)));
    gtk_window_set_default_size(shell.window, static_cast<int>(cfg.width), static_cast<int>(cfg.height));

    auto saved = load_window_state(state_file(shell), cfg.label);
    if (saved) {
        // The normal size is set even for a window about to be maximized, so that it has a size to
        // return to.
        gtk_window_set_default_size(shell.window, saved->width, saved->height);
        if (on_some_monitor(shell.window, *saved)) gtk_window_move(shell.window, saved->x, saved->y);
        else gtk_window_set_position(shell.window, GTK_WIN_POS_CENTER);
        if (saved->maximized) gtk_window_maximize(shell.window);
        if (saved->fullscreen) gtk_window_fullscreen(shell.window);
    } else if (cfg.center) {
        gtk_window_set_position(shell.window, GTK_WIN_POS_CENTER);
    }

    // An event box has a GdkWindow of its own, which pointer events and the resize cursor need.
    shell.frame = gtk_event_box_new();
    gtk_widget_set_name(shell.frame, "zelk-frame");
    apply_frame_style(shell.frame);
    gtk_widget_add_events(shell.frame, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
    g_signal_connect(shell.frame, "motion-notify-event", G_CALLBACK(on_frame_motion), &shell);
    g_signal_connect(shell.frame, "button-press-event", G_CALLBACK(on_frame_press), &shell);
    gtk_container_add(GTK_CONTAINER(w), shell.frame);

    GtkWidget* view = create_web_view(shell);
    gtk_container_add(GTK_CONTAINER(shell.frame), view);
    // Set by hand because the state handler is connected further down and no state event has
    // arrived yet.
    set_view_margin(shell, saved && (saved->maximized || saved->fullscreen) ? 0 : kResizeBorder);
    // Shows the frame and the view; the window itself stays hidden until it is shown elsewhere.
    gtk_widget_show_all(shell.frame);

    g_signal_connect(w, "window-state-event", G_CALLBACK(on_window_state), &shell);
    g_signal_connect(w, "configure-event", G_CALLBACK(on_configure), &shell);
    g_signal_connect(w, "delete-event", G_CALLBACK(on_delete), &shell);
    // The widgets are gone after this. Clearing the pointers lets save_main_window_state,
    // set_view_margin and on_bridge_message notice that and stop early.
    g_signal_connect(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto& s = *static_cast<Shell*>(data);
                         s.window = nullptr;
                         s.view = nullptr;
                     }),
                     &shell);
}

void save_main_window_state(Shell& shell) {
    if (!shell.window) return;
    WindowGeometry g;
    gtk_window_get_position(shell.window, &g.x, &g.y);
    gtk_window_get_size(shell.window, &g.width, &g.height);
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(shell.window));
    // A window not yet realized has no state to ask for and counts as neither maximized nor
    // fullscreen.
    GdkWindowState st = gw ? gdk_window_get_state(gw) : GdkWindowState(0);
    g.maximized = st & GDK_WINDOW_STATE_MAXIMIZED;
    g.fullscreen = st & GDK_WINDOW_STATE_FULLSCREEN;
    g.visible = gtk_widget_get_visible(GTK_WIDGET(shell.window));
    g.decorated = gtk_window_get_decorated(shell.window);
    // If the file holds 1000 by 700 at (50, 60) and the window is now maximized at 1920 by 1080,
    // the old four numbers are written again with the maximized flag set. With no earlier entry,
    // the current geometry is saved as it is.
    if (auto old = load_window_state(state_file(shell), shell.context.main_window().label);
        old && (g.maximized || g.fullscreen)) {
        // Keep the normal geometry so that unmaximising next time lands where it was.
        g.x = old->x;
        g.y = old->y;
        g.width = old->width;
        g.height = old->height;
    }
    if (!save_window_state(state_file(shell), shell.context.main_window().label, g))
        base::log_warn(base::kAppTarget, "could not save the window state to {}", state_file(shell).string());
}

}  // namespace zelk::shell
