/*
 * Follows files dragged from other programs over a view and reports them to one window's page as
 * enter, over, leave and drop. The four GTK handlers share one DropState per view: motion sets
 * inside, a leave is held back by a short timer, drop requests the file list, and the arrival of
 * that list ends the drag. Handlers that take a drag stop the signal, so WebKit's own handling
 * does not see it as well.
 */
#include "shell/file_drop.h"

#include <memory>

namespace sorvane::shell {

namespace {

constexpr const char* kEvent = "sorvane://drag-drop";

// inside says that the page has been told of a drag, dropping that a file list was requested and
// has not arrived, and leave_timer is 0 when no timer is pending.
struct DropState {
    Host* host;
    std::string label;
    bool inside = false;
    bool dropping = false;
    guint leave_timer = 0;
};

// Only drags of files from other programs are ours; drags inside the page
// (columns, markers) stay with WebKit.
bool is_external_file_drag(GtkWidget* widget, GdkDragContext* context) {
    // GTK knows the source widget only for drags that began in this program. Atoms are interned,
    // so comparing pointers below is enough.
    if (gtk_drag_get_source_widget(context) != nullptr) return false;
    GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
    for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
        if (GDK_POINTER_TO_ATOM(t->data) == uri_list) return true;
    (void)widget;
    return false;
}

void send(DropState& s, const char* type, const Json& paths = Json::array()) {
    s.host->emit_to(s.label, kEvent, Json{{"type", type}, {"paths", paths}});
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
    auto& s = *static_cast<DropState*>(data);
    if (!is_external_file_drag(widget, context)) return FALSE;
    // The pointer came back before the leave was reported. Cancelling the timer keeps inside true,
    // so the page gets "over" and not a second "enter".
    if (s.leave_timer) {
        g_source_remove(s.leave_timer);
        s.leave_timer = 0;
    }
    send(s, s.inside ? "over" : "enter");
    s.inside = true;
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    g_signal_stop_emission_by_name(widget, "drag-motion");
    return TRUE;
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
    auto& s = *static_cast<DropState*>(data);
    // Leaves of drags that were never announced to the page are left to WebKit.
    if (!s.inside || !is_external_file_drag(widget, context)) return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // GTK sends a leave right before a drop: report it only when no drop follows.
    if (s.leave_timer) g_source_remove(s.leave_timer);
    // If the drop's data arrives within 80 ms, on_data removes the timer; if it takes longer, the
    // callback sees dropping and stays silent. The callback clears leave_timer first, because its
    // source is gone once it returns and the id must not be removed again.
    s.leave_timer = g_timeout_add(
        80,
        +[](gpointer d) -> gboolean {
            auto& st = *static_cast<DropState*>(d);
            st.leave_timer = 0;
            if (!st.dropping && st.inside) {
                st.inside = false;
                send(st, "leave");
            }
            return G_SOURCE_REMOVE;
        },
        &s);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
    auto& s = *static_cast<DropState*>(data);
    if (!is_external_file_drag(widget, context)) return FALSE;
    // Set before the data is requested, since on_data ignores whatever arrives while this is
    // false.
    s.dropping = true;
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
    g_signal_stop_emission_by_name(widget, "drag-drop");
    return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
    auto& s = *static_cast<DropState*>(data);
    // Data that on_drop did not ask for passes on to WebKit.
    if (!s.dropping) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    s.dropping = false;
    s.inside = false;
    if (s.leave_timer) {
        g_source_remove(s.leave_timer);
        s.leave_timer = 0;
    }
    Json paths = Json::array();
    if (gchar** uris = gtk_selection_data_get_uris(selection)) {
        for (gchar** u = uris; *u; ++u) {
            // URIs that name no local file give null and are left out.
            if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
                paths.push_back(path);
                g_free(path);
            }
        }
        g_strfreev(uris);
    }
    // Success is reported only if at least one path was found; FALSE tells the source not to
    // delete its files. The page gets its "drop" even with an empty list, which ends the drag
    // there.
    gtk_drag_finish(context, !paths.empty(), FALSE, time);
    send(s, "drop", paths);
}

}  // namespace

void attach_file_drop(WebKitWebView* view, Host& host, std::string window_label) {
    auto* state = new DropState{&host, std::move(window_label)};
    GtkWidget* w = GTK_WIDGET(view);
    g_signal_connect(w, "drag-motion", G_CALLBACK(on_motion), state);
    g_signal_connect(w, "drag-leave", G_CALLBACK(on_leave), state);
    g_signal_connect(w, "drag-drop", G_CALLBACK(on_drop), state);
    g_signal_connect(w, "drag-data-received", G_CALLBACK(on_data), state);
    // Ties the state to the view's lifetime. The timer has to go first because it holds a pointer
    // to the state. The host is only borrowed and must outlive the view.
    g_object_set_data_full(G_OBJECT(w), "sorvane-drop-state", state, +[](gpointer p) {
        auto* st = static_cast<DropState*>(p);
        if (st->leave_timer) g_source_remove(st->leave_timer);
        delete st;
    });
}

}  // namespace sorvane::shell
