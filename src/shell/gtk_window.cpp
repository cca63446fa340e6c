/*
 * Reads and changes one GtkWindow, converting between GTK's logical units and the device pixels
 * that WindowGeometry and MonitorInfo carry: reading multiplies by a scale factor, writing divides
 * by it. The maximized, fullscreen and minimized flags come from the last state handed to
 * note_state, so geometry() is only as fresh as that call.
 */
#include "shell/gtk_window.h"

#include <gdk/gdkx.h>

namespace sorvane::shell {

GtkAppWindow::GtkAppWindow(std::string label, GtkWidget* window, GtkWidget* overlay, WebKitWebView* view)
    : label_(std::move(label)), window_(window), overlay_(overlay), view_(view) {}

int GtkAppWindow::scale() const { return std::max(1, gtk_widget_get_scale_factor(window_)); }

// Asked at run time too, because a build with X11 support can still run on another GDK backend,
// where the position read from GTK cannot be relied on.
bool GtkAppWindow::position_known() const {
#ifdef GDK_WINDOWING_X11
    return GDK_IS_X11_DISPLAY(gtk_widget_get_display(window_));
#else
    return false;
#endif
}

WindowGeometry GtkAppWindow::geometry() const {
    WindowGeometry g;
    int x = 0, y = 0, w = 0, h = 0;
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    const int s = scale();
    g.x = x * s;
    g.y = y * s;
    g.width = w * s;
    g.height = h * s;
    g.maximized = (state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    g.fullscreen = (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    g.minimized = (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return g;
}

std::vector<MonitorInfo> GtkAppWindow::monitors() const {
    std::vector<MonitorInfo> out;
    GdkDisplay* display = gtk_widget_get_display(window_);
    const int n = gdk_display_get_n_monitors(display);
    for (int i = 0; i < n; ++i) {
        GdkMonitor* m = gdk_display_get_monitor(display, i);
        GdkRectangle r;
        gdk_monitor_get_geometry(m, &r);
        // Each monitor is converted with its own factor, which may differ from the window's.
        const int s = std::max(1, gdk_monitor_get_scale_factor(m));
        out.push_back({r.x * s, r.y * s, r.width * s, r.height * s});
    }
    return out;
}

void GtkAppWindow::set_position(int x, int y) {
    const int s = scale();
    gtk_window_move(GTK_WINDOW(window_), x / s, y / s);
}

// The division drops remainders: at scale 2 a width of 801 becomes 400 and reads back as 800. GTK
// rejects sizes below 1, hence the lower bound.
void GtkAppWindow::set_size(int width, int height) {
    const int s = scale();
    gtk_window_resize(GTK_WINDOW(window_), std::max(1, width / s), std::max(1, height / s));
}

void GtkAppWindow::center() { gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER); }
void GtkAppWindow::maximize() { gtk_window_maximize(GTK_WINDOW(window_)); }
void GtkAppWindow::set_fullscreen(bool on) {
    if (on) gtk_window_fullscreen(GTK_WINDOW(window_));
    else gtk_window_unfullscreen(GTK_WINDOW(window_));
}
void GtkAppWindow::show() { gtk_widget_show_all(window_); }
void GtkAppWindow::unminimize() { gtk_window_deiconify(GTK_WINDOW(window_)); }
void GtkAppWindow::focus() { gtk_window_present(GTK_WINDOW(window_)); }
void GtkAppWindow::set_title(const std::string& title) { gtk_window_set_title(GTK_WINDOW(window_), title.c_str()); }
// Acts like the user's close button, so the window's delete-event handlers still run first.
void GtkAppWindow::close() { gtk_window_close(GTK_WINDOW(window_)); }

}  // namespace sorvane::shell
