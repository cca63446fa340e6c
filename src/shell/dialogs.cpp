/*
 * Shows GTK's file choosers and message boxes and returns their result as JSON. Each of the three
 * dialogs first asks next_queued; only when no queue file is set does it build a real dialog. Such
 * a dialog blocks its caller in a nested main loop until the user answers, so these methods belong
 * on the main thread, and other main-thread work can run in the meantime.
 */
#include "shell/dialogs.h"

#include <fstream>
#include <sstream>

namespace sorvane::shell {

namespace {

// A missing key and a value that is not a string both give an empty string, so callers treat empty
// as "not set".
std::string text_of(const Json& options, const char* key) {
    auto it = options.find(key);
    return it != options.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Expects filters as [{name, extensions}]. The extension "gpx" adds the patterns "*.gpx" and
// "*.GPX"; entries that are not strings are skipped.
void add_filters(GtkFileChooser* chooser, const Json& options) {
    auto it = options.find("filters");
    if (it == options.end() || !it->is_array()) return;
    for (const auto& f : *it) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, text_of(f, "name").c_str());
        if (auto ext = f.find("extensions"); ext != f.end() && ext->is_array()) {
            for (const auto& e : *ext) {
                if (!e.is_string()) continue;
                std::string pattern = "*." + e.get<std::string>();
                gtk_file_filter_add_pattern(filter, pattern.c_str());
                // Linux file names are case-sensitive; accept both spellings of the extension.
                std::string upper = pattern;
                for (auto& ch : upper) ch = static_cast<char>(g_ascii_toupper(ch));
                gtk_file_filter_add_pattern(filter, upper.c_str());
            }
        }
        // The chooser takes over the new filter, so it is not released here.
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// GTK returns an allocated copy, or null when there is no local file name; null becomes an empty
// string, and g_free accepts null.
std::string file_name(GtkFileChooser* chooser) {
    char* name = gtk_file_chooser_get_filename(chooser);
    std::string out = name ? name : "";
    g_free(name);
    return out;
}

}  // namespace

// Three outcomes: nullopt means no queue is set and the real dialog must be shown, a JSON null
// means cancelled, and anything else is the answer. With ["/a",null] in the file, the first call
// returns "/a" and leaves [null] behind.
std::optional<Json> Dialogs::next_queued() {
    if (!queue_file_) return std::nullopt;
    Json queue = Json::array();
    {
        // The inner block closes the file before it is opened again for writing below. A missing
        // or unreadable file fails to parse and counts as an empty queue.
        std::ifstream in(*queue_file_);
        std::stringstream s;
        s << in.rdbuf();
        try {
            queue = Json::parse(s.str());
        } catch (...) {
            queue = Json::array();
        }
    }
    if (!queue.is_array() || queue.empty()) return Json(nullptr);  // an empty queue cancels
    Json answer = queue.front();
    queue.erase(queue.begin());
    std::ofstream(*queue_file_) << queue.dump();
    return answer;
}

// Takes defaultPath as a folder to start in, unlike save, which can also split a file name off it.
Json Dialogs::open(GtkWindow* parent, const Json& options) {
    if (auto q = next_queued()) return *q;
    const bool directory = options.value("directory", false);
    const bool multiple = options.value("multiple", false);
    std::string title = text_of(options, "title");
    // A null title leaves the choice of title to GTK. The native chooser is not a widget: the
    // caller owns a reference, released by g_object_unref at the end rather than by destroying a
    // widget.
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        title.empty() ? nullptr : title.c_str(), parent,
        directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    if (auto dp = text_of(options, "defaultPath"); !dp.empty()) gtk_file_chooser_set_current_folder(chooser, dp.c_str());
    add_filters(chooser, options);
    // Stays null when the user cancels, which the page reads as "nothing chosen".
    Json answer = nullptr;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
        if (multiple) {
            answer = Json::array();
            // Both the list and the names in it belong to the caller. push_back copies each name
            // into the JSON, so it can be freed straight after.
            GSList* names = gtk_file_chooser_get_filenames(chooser);
            for (GSList* n = names; n; n = n->next) {
                answer.push_back(static_cast<char*>(n->data));
                g_free(n->data);
            }
            g_slist_free(names);
        } else {
            answer = file_name(chooser);
        }
    }
    g_object_unref(native);
    return answer;
}

Json Dialogs::save(GtkWindow* parent, const Json& options) {
    if (auto q = next_queued()) return *q;
    std::string title = text_of(options, "title");
    GtkFileChooserNative* native = gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), parent,
                                                               GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (auto dp = text_of(options, "defaultPath"); !dp.empty()) {
        // An absolute path is split: "/home/u/a.gpx" opens the folder "/home/u" and suggests
        // "a.gpx". A relative one is used as the suggested name, and the folder is left to GTK.
        if (g_path_is_absolute(dp.c_str())) {
            gchar* dir = g_path_get_dirname(dp.c_str());
            gchar* base = g_path_get_basename(dp.c_str());
            gtk_file_chooser_set_current_folder(chooser, dir);
            gtk_file_chooser_set_current_name(chooser, base);
            g_free(dir);
            g_free(base);
        } else {
            gtk_file_chooser_set_current_name(chooser, dp.c_str());
        }
    }
    add_filters(chooser, options);
    Json answer = nullptr;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) answer = file_name(chooser);
    g_object_unref(native);
    return answer;
}

Json Dialogs::message(GtkWindow* parent, const Json& options) {
    // A queued null, or an exhausted queue, counts as Cancel and becomes false, since the page
    // expects a yes or no here and not a null.
    if (auto q = next_queued()) return q->is_null() ? Json(false) : *q;
    const std::string buttons = text_of(options, "buttons");
    const bool ok_cancel = buttons == "OkCancel" || buttons == "YesNo";
    const std::string kind = text_of(options, "kind");
    GtkMessageType type = kind == "error" ? GTK_MESSAGE_ERROR : kind == "warning" ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO;
    // Comes after the choice by kind and overrides it: a box that offers a choice shows as a
    // question even when kind is "error".
    if (ok_cancel) type = GTK_MESSAGE_QUESTION;
    // The text is passed through "%s", so a percent sign in it is not taken for a format
    // directive.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type,
                                               ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                               text_of(options, "message").c_str());
    if (auto t = text_of(options, "title"); !t.empty()) gtk_window_set_title(GTK_WINDOW(dialog), t.c_str());
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Closing the box without a button gives a response other than OK and so false for a question;
    // a box with only OK answers true however it was closed.
    return ok_cancel ? Json(response == GTK_RESPONSE_OK) : Json(true);
}

}  // namespace sorvane::shell
