/*
 * Carries each download of a web context from its start to its end through WebKit's signals. The
 * start handler looks up the tab's handlers and puts a copy in a heap record, which the
 * destination, failure and finish callbacks and the timer then share. Refusal, timeout and failure
 * set fields of that record, and the finish callback reads them, reports the outcome and frees the
 * record, so nothing may use it afterwards.
 */
#include "shell/gtk_tab_downloads.h"

#include "browser/downloads.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace sorvane::shell {

namespace {

// One per connected context, freed by the signal closure's destroy notify.
struct ContextDownloads {
    TabHandlersLookup lookup;
    std::chrono::milliseconds time_limit;
};

// One download from its start to its end; the tab may be closed meanwhile, so
// it keeps its own copy of the handlers.
struct TabDownload {
    browser::TabViewHandlers handlers;
    std::string destination;  // empty until accepted
    bool failed = false;
    // Set before the timer cancels, so that on_failed can tell a timeout from another failure.
    bool timed_out = false;
    std::string error;
    // Source id of the pending time limit; 0 once it has fired, so on_finished does not remove it
    // again.
    guint timer = 0;
};

std::string request_uri(WebKitDownload* download) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

// A missing handler, an empty answer and a relative path all count as refusal. The destination
// then stays empty, which keeps on_finished silent.
gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
    auto* d = static_cast<TabDownload*>(data);
    std::optional<std::string> target;
    if (d->handlers.download_requested) target = d->handlers.download_requested(request_uri(download), suggested ? suggested : "");
    if (!target || !std::filesystem::path(*target).is_absolute()) {
        webkit_download_cancel(download);
        return TRUE;
    }
    d->destination = *target;
    // Before the destination, or a second download of the same name fails with "File exists".
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, target->c_str());
    return TRUE;
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
    auto* d = static_cast<TabDownload*>(data);
    d->failed = true;
    d->error = d->timed_out ? browser::kDownloadTimedOut : (error && error->message ? error->message : "");
}

// Also emitted after "failed".
void on_finished(WebKitDownload* download, gpointer data) {
    std::unique_ptr<TabDownload> d(static_cast<TabDownload*>(data));
    g_signal_handlers_disconnect_by_data(download, data);
    if (d->timer) g_source_remove(d->timer);
    if (d->destination.empty() || !d->handlers.download_finished) return;  // refused: already told
    std::optional<std::string> path = d->destination;
    // A download that ended without failure but left no regular file is reported as successful
    // with no path; a failed one keeps its path.
    if (!d->failed && !g_file_test(d->destination.c_str(), G_FILE_TEST_IS_REGULAR)) path.reset();
    d->handlers.download_finished(request_uri(download), path, !d->failed, d->error);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto* context = static_cast<ContextDownloads*>(data);
    WebKitWebView* view = webkit_download_get_web_view(download);
    const browser::TabViewHandlers* handlers = view ? context->lookup(view) : nullptr;
    // Cancelled before a record or timer exists, so no tab handler hears of it.
    if (!handlers) {
        webkit_download_cancel(download);
        return;
    }
    auto* d = new TabDownload{*handlers, {}, false, false, {}, 0};
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), d);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), d);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), d);
    // Borrowed pointers: on_finished removes the timer before the record goes.
    struct Timeout {
        WebKitDownload* download;
        TabDownload* d;
    };
    // A download that never ends would keep its "downloading" state for ever.
    d->timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(context->time_limit.count()),
        +[](gpointer p) -> gboolean {
            auto* t = static_cast<Timeout*>(p);
            // Both fields must be set before the cancel, whose signals lead to on_finished and the
            // end of the record.
            t->d->timer = 0;
            t->d->timed_out = true;
            webkit_download_cancel(t->download);
            return G_SOURCE_REMOVE;
        },
        new Timeout{download, d}, +[](gpointer p) { delete static_cast<Timeout*>(p); });
}

}  // namespace

void connect_tab_downloads(WebKitWebContext* context, TabHandlersLookup lookup, std::chrono::milliseconds time_limit) {
    auto* state = new ContextDownloads{std::move(lookup), time_limit};
    g_signal_connect_data(context, "download-started", G_CALLBACK(on_download_started), state,
                          +[](gpointer p, GClosure*) { delete static_cast<ContextDownloads*>(p); },
                          GConnectFlags(0));
}

}  // namespace sorvane::shell
