#include "shell/gtk_host.h"

#include "core/app.h"
#include "core/error_log.h"
#include "shell/answer_runs.h"
#include "shell/assets.h"
#include "shell/bridge_script.h"
#include "shell/file_drop.h"
#include "util/json_ascii.h"

#include <fmt/format.h>

namespace sorvane::shell {

namespace {

// The slash at the end matters to the prefix test in is_app_page: without it, a host name that
// merely begins with "localhost" would match too.
constexpr const char* kAppOrigin = "app://localhost/";

// The interface loads nothing but its own files and the map tiles.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; object-src 'none'; base-uri 'none'; "
    "connect-src 'self'; font-src 'self' data:; "
    "img-src 'self' data: blob: https://tile.openstreetmap.org "
    "https://*.tile.opentopomap.org https://server.arcgisonline.com https://*.tile-cyclosm.openstreetmap.fr";

void serve_asset(WebKitURISchemeRequest* request, gpointer policy) {
    std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "/";
    // The bare origin stands for the start page, and find_asset knows exact paths only.
    if (path.empty() || path == "/") path = "/index.html";
    const Asset* asset = find_asset(path);
    if (!asset) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found: %s", path.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The stream reads the embedded bytes in place; with no destroy function given, nothing tries
    // to free them.
    GInputStream* stream = g_memory_input_stream_new_from_data(asset->data, static_cast<gssize>(asset->size), nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset->size));
    webkit_uri_scheme_response_set_content_type(response, content_type_for(path).c_str());
    // Every file served carries the policy. The response takes over these headers, which is why
    // only the response and the stream are released below.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", static_cast<const std::string*>(policy)->c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "app://localhost");
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// Answers one invoke message on the main thread, whichever thread resolves it.
class WebReply : public Responder {
public:
    // Takes its own references to reply and context, because the answer may come long after the
    // signal handler has returned. settle or the destructor gives them up again.
    WebReply(Host& host, AnswerRuns& runs, std::string window, WebKitScriptMessageReply* reply, JSCContext* context)
        : host_(host),
          runs_(runs),
          window_(std::move(window)),
          reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))) {}
    ~WebReply() override {
        // Never answered (cannot happen for a dispatched command): release on the main thread.
        if (reply_) {
            // Copies the pointers into the closure: this object is gone by the time the main
            // thread may run it.
            auto* reply = reply_;
            auto* context = context_;
            host_.run_on_main([reply, context] {
                webkit_script_message_reply_return_error_message(reply, "Keine Antwort");
                webkit_script_message_reply_unref(reply);
                g_object_unref(context);
            });
        }
    }
    // Text that is not valid UTF-8 gets replacement characters instead of making dump throw, so
    // the page still receives an answer.
    void resolve(const Json& value) override { resolve_json_text(value.dump(-1, ' ', true, Json::error_handler_t::replace)); }
    void resolve_json_text(std::string text) override {
        // Sent as text and parsed by the page: a large answer (the cache list)
        // crosses to the web process far faster as text than as an object graph,
        // and as ASCII text (made here, off the main thread) it stays one byte per
        // character on its way. A long list goes in runs (shell/answer_runs.h).
        auto ascii = std::make_shared<const AsciiJsonText>(json_as_ascii(std::move(text)));
        // Captures no pointer to this object, which may be released before the closure runs. The
        // text sits behind a shared_ptr because std::function copies its closure, and a copy then
        // does not duplicate a large answer.
        settle([ascii, &runs = runs_, window = window_](WebKitScriptMessageReply* reply, JSCContext* context) {
            runs.reply(reply, context, window, ascii);
        });
    }
    void reject(const std::string& error_text) override {
        settle([error_text](WebKitScriptMessageReply* reply, JSCContext*) {
            webkit_script_message_reply_return_error_message(reply, error_text.c_str());
        });
    }

private:
    // Delivers the first answer and ignores later ones: taking the pointers out leaves null
    // behind, so a second resolve or reject returns early and the destructor has nothing left to
    // release. The references are dropped on the main thread, after the answer was sent.
    template <typename F>
    void settle(F answer) {
        auto* reply = std::exchange(reply_, nullptr);
        auto* context = std::exchange(context_, nullptr);
        if (!reply) return;
        host_.run_on_main([reply, context, answer] {
            answer(reply, context);
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }
    Host& host_;
    AnswerRuns& runs_;
    const std::string window_;
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

using DestroyData = std::pair<GtkHost*, std::string>;

// One is made per window and shared by the signal handlers in make_window. Both pointers are
// borrowed.
struct MessageTarget {
    GtkHost* host;
    GtkAppWindow* window;
};

// TRUE tells WebKit that the reply is taken care of here, even if the answer follows later.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto* target = static_cast<MessageTarget*>(data);
    target->host->on_message(*target->window, value, reply);
    return TRUE;
}

bool allowed_url_scheme(const std::string& url) {
    for (const char* prefix : {"http://", "https://", "mailto:", "tel:"})
        if (g_ascii_strncasecmp(url.c_str(), prefix, strlen(prefix)) == 0) return true;
    return false;
}

}  // namespace

// Decides which views may run commands and read the clipboard. Both the label and the address must
// fit, so a main window that has navigated elsewhere loses the right, and a window under a new
// label has none until it is added here. rfind with position 0 is a "starts with" test.
bool is_app_page(std::string_view window_label, std::string_view uri) {
    return (window_label == "main" || window_label == "detached-map") && uri.rfind(kAppOrigin, 0) == 0;
}

// dialogs_ is built from options_, so options_ must be declared before it. The tile server is
// appended to the end of the policy, where img-src stands; that directive has to stay last, or the
// origin would be added to another one.
GtkHost::GtkHost(ShellOptions options)
    : options_(std::move(options)), content_security_policy_(kContentSecurityPolicy), dialogs_(options_.dialog_queue) {
    // A test run may point the map at its own tile server; only that one origin is added.
    if (options_.tile_server) content_security_policy_ += " " + *options_.tile_server;
    // Separate folders below web_data_dir keep the views' lasting data apart from their cache.
    const std::string data = (options_.web_data_dir / "data").string();
    const std::string cache = (options_.web_data_dir / "cache").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // With automation allowed, WebKit announces a WebDriver session through "automation-started".
    // The session then asks for a view and gets the existing main view instead of a new one.
    if (options_.automation) {
        webkit_web_context_set_automation_allowed(context_, TRUE);
        g_signal_connect(context_, "automation-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                             WebKitApplicationInfo* info = webkit_application_info_new();
                             webkit_application_info_set_name(info, "Sorvane");
                             webkit_automation_session_set_application_info(session, info);
                             webkit_application_info_unref(info);
                             g_signal_connect(session, "create-web-view",
                                              G_CALLBACK(+[](WebKitAutomationSession*, gpointer host) -> WebKitWebView* {
                                                  return static_cast<GtkHost*>(host)->on_automation_create_view();
                                              }),
                                              self);
                         }),
                         this);
    }
    // Hands over the address of the policy, not a copy, so the host must not move in memory
    // afterwards. The policy has to be complete before the first page loads.
    webkit_web_context_register_uri_scheme(context_, "app", serve_asset, &content_security_policy_, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    // WebKit treats the custom scheme as an insecure origin unless told otherwise, which would
    // withhold features reserved for secure pages.
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
}

// Gives up the replies held by drop, then the windows, and last the web context in which their
// views were made.
GtkHost::~GtkHost() {
    for (auto* reply : dropped_) webkit_script_message_reply_unref(reply);
    windows_.clear();
    if (context_) g_object_unref(context_);
}

// Null when the main window is already gone.
WebKitWebView* GtkHost::on_automation_create_view() {
    auto it = windows_.find("main");
    return it == windows_.end() ? nullptr : it->second->view();
}

GtkAppWindow& GtkHost::create_main_window() {
    return make_window("main", "index.html", 1100, 750, std::string("Sorvane ") + SORVANE_VERSION);
}

// Builds a window, registers it under its label and starts loading its page. The order matters:
// script and message handler are in place before the view exists, and the signals are connected
// before the load begins, so its start is noticed as well. The top-level window itself stays
// hidden until the caller shows it.
GtkAppWindow& GtkHost::make_window(const std::string& label, const std::string& page, int width, int height,
                                   const std::string& title) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(window), overlay);

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    const std::string script = bridge_script(options_.invoke_key);
    // The bridge, and with it the key, is injected only into top frames whose address matches this
    // pattern, and before the page's own scripts run.
    const gchar* allow[] = {"app://localhost/*", nullptr};
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(ucm, user_script);
    webkit_user_script_unref(user_script);
    // The name must equal the one the bridge script looks up under window.webkit.messageHandlers.
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kMessageHandlerName, nullptr);

    // Context, content manager and the automation flag can be set only while the view is being
    // constructed, hence g_object_new. The view keeps its own reference to the manager.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                              ucm, "is-controlled-by-automation", options_.automation, nullptr));
    g_object_unref(ucm);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // The web inspector is available in automation runs only.
    webkit_settings_set_enable_developer_extras(settings, options_.automation);
    webkit_settings_set_user_agent_with_application_details(settings, "Sorvane", SORVANE_VERSION);
    if (label == "main") {
        // The interface's view is one of the overlay's layers, so that the browser's tabs can be
        // stacked above or below it; the empty base only gives the overlay its size.
        gtk_container_add(GTK_CONTAINER(overlay), gtk_event_box_new());
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), GTK_WIDGET(view));
    } else {
        gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
    }
    attach_file_drop(view, *this, label);

    // The map owns the window object on the heap, so the reference w stays valid when the map
    // changes, until forget_window removes the entry.
    auto owned = std::make_unique<GtkAppWindow>(label, window, overlay, view);
    GtkAppWindow& w = *owned;
    windows_[label] = std::move(owned);

    // The script-message connection owns the target and deletes it when it is closed; the handlers
    // below that use it only borrow it.
    auto* target = new MessageTarget{this, &w};
    g_signal_connect_data(ucm, (std::string("script-message-with-reply-received::") + kMessageHandlerName).c_str(),
                          G_CALLBACK(on_script_message), target,
                          +[](gpointer data, GClosure*) { delete static_cast<MessageTarget*>(data); },
                          GConnectFlags(0));
    // A true result from on_close_requested keeps the window open. Without a callback, or on
    // false, GTK goes on to destroy the window, which leads to forget_window.
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* t = static_cast<MessageTarget*>(data);
                         return t->host->on_close_requested && t->host->on_close_requested(*t->window);
                     }),
                     target);
    g_signal_connect(window, "window-state-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* ev, gpointer data) -> gboolean {
                         auto* t = static_cast<MessageTarget*>(data);
                         // The state is noted before the callback, so on_configure already sees
                         // the new one.
                         t->window->note_state(ev->new_window_state);
                         if (t->host->on_configure) t->host->on_configure(*t->window);
                         return FALSE;
                     }),
                     target);
    g_signal_connect(window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* t = static_cast<MessageTarget*>(data);
                         if (t->host->on_configure) t->host->on_configure(*t->window);
                         return FALSE;
                     }),
                     target);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         auto* t = static_cast<MessageTarget*>(data);
                         // Once a new load starts, the old page can no longer ask for the rest of
                         // a long answer, so the runs kept for this window are discarded.
                         if (event != WEBKIT_LOAD_STARTED) return;
                         t->host->answer_runs_.forget_window(t->window->label());
                         if (t->host->on_page_load) t->host->on_page_load(*t->window);
                     }),
                     target);
    // The interface reads the clipboard (pasted GC codes); only its own pages get that right.
    g_signal_connect(view, "permission-request",
                     G_CALLBACK(+[](WebKitWebView* v, WebKitPermissionRequest* request, gpointer data) -> gboolean {
                         // FALSE leaves other kinds of request to WebKit's default handling.
                         if (!WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return FALSE;
                         auto* t = static_cast<MessageTarget*>(data);
                         // The address is null until the view has loaded something; the empty
                         // string then fails the origin test and the request is denied.
                         const char* uri = webkit_web_view_get_uri(v);
                         if (is_app_page(t->window->label(), uri ? uri : ""))
                             webkit_permission_request_allow(request);
                         else
                             webkit_permission_request_deny(request);
                         return TRUE;
                     }),
                     target);
    // Closing a view (WebDriver's window close) destroys its window.
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer win) { gtk_widget_destroy(GTK_WIDGET(win)); }),
                     window);
    std::string label_copy = label;
    // The handler gets the label rather than the window object: forget_window looks it up, so a
    // repeated "destroy" finds no entry and does nothing.
    g_signal_connect_data(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                              auto* pair = static_cast<DestroyData*>(data);
                              pair->first->forget_window(pair->second);
                          }),
                          new DestroyData(this, label_copy),
                          +[](gpointer data, GClosure*) { delete static_cast<DestroyData*>(data); },
                          GConnectFlags(0));

    webkit_web_view_load_uri(view, (std::string(kAppOrigin) + page).c_str());
    // Shows the contents only, not the top-level window around them.
    gtk_widget_show_all(overlay);
    return w;
}

// Runs while GTK destroys the window. on_destroyed is called first, with the entry still in the
// map, so the callback can use the object and look it up.
void GtkHost::forget_window(const std::string& label) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    if (on_destroyed) on_destroyed(*it->second);
    answer_runs_.forget_window(label);
    // The GtkWindow is already being destroyed; drop our handle without touching it.
    auto keep = std::move(it->second);
    // Erased while keep still holds the object: lookups no longer find the window when its
    // destructor runs at the end of this function.
    windows_.erase(it);
    // The program lives as long as its main window; closing another one does not end the main
    // loop.
    if (label == "main") gtk_main_quit();
}

// Checks run from the outside in. Messages without the right key or a command name are dropped
// with no answer; from there on the page gets an error text it can show. Long answers continue
// through answer_runs_, plugin commands are answered before this returns, and the others go to the
// dispatcher.
void GtkHost::on_message(GtkAppWindow& window, JSCValue* value, WebKitScriptMessageReply* reply) {
    Json message;
    try {
        gchar* text = jsc_value_to_json(value, 0);
        // A value without a JSON form gives a null text, which is read as "null" and dropped below
        // because it is not an object.
        message = parse_json_strict(text ? text : "null");
        g_free(text);
    } catch (...) {
        return drop(reply);  // not one of ours
    }
    if (!message.is_object() || !message.contains("key") || message["key"] != options_.invoke_key) return drop(reply);
    if (!message.contains("cmd") || !message["cmd"].is_string()) return drop(reply);
    const std::string cmd = message["cmd"].get<std::string>();
    // Commands sent without args get an empty object.
    Json args = message.value("args", Json::object());
    // The address is asked of the view itself, not taken from the message.
    const char* uri = webkit_web_view_get_uri(window.view());
    if (!is_app_page(window.label(), uri ? uri : "")) {
        webkit_script_message_reply_return_error_message(reply, fmt::format("Command {} not allowed by ACL", cmd).c_str());
        return;
    }
    // Has to come before the plugin branch: the page asks for the next run with
    // "plugin:answer|next", for which run_plugin has no case.
    if (cmd == kNextRunCommand) return answer_runs_.reply_next(reply, jsc_value_get_context(value), window.label(), args);
    if (cmd.rfind("plugin:", 0) == 0) {
        try {
            // substr(7) cuts off "plugin:", so "plugin:dialog|open" arrives as "dialog|open".
            Json answer = run_plugin(window, cmd.substr(7), args);
            // The answer is sent as JSON text because the page parses every string reply: the name
            // Sorvane crosses with its quotation marks and comes out as a plain string.
            const std::string text = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
            JSCValue* v = jsc_value_new_string(jsc_value_get_context(value), text.c_str());
            webkit_script_message_reply_return_value(reply, v);
            g_object_unref(v);
        } catch (const std::exception& e) {
            // Whatever run_plugin throws becomes the rejection text of the page's promise.
            webkit_script_message_reply_return_error_message(reply, e.what());
        }
        return;
    }
    // Until a dispatcher is set, the page is told that the program is still starting.
    if (!dispatcher_) {
        webkit_script_message_reply_return_error_message(reply, "Die Anwendung startet noch.");
        return;
    }
    // Shared, because the command may keep the responder and answer after this function has
    // returned, from another thread if need be. If dispatch finds no such command, the rejection
    // goes out through the same object.
    auto responder = std::make_shared<WebReply>(*this, answer_runs_, window.label(), reply, jsc_value_get_context(value));
    if (!dispatcher_->dispatch(Invoke{cmd, std::move(args), window.label(), responder}))
        responder->reject(fmt::format("Command {} not found", cmd));
}

// Keeps a reference to the unanswered reply instead of settling it. The queue holds at most 256:
// when the 257th is added, the oldest is released. The destructor releases the rest.
void GtkHost::drop(WebKitScriptMessageReply* reply) {
    dropped_.push_back(webkit_script_message_reply_ref(reply));
    if (dropped_.size() > 256) {
        webkit_script_message_reply_unref(dropped_.front());
        dropped_.pop_front();
    }
}

// Runs on the main thread and returns the answer directly; a failure is thrown and on_message
// turns it into an error reply. A new command needs a case here, since a name that matches none
// ends in the exception at the bottom.
Json GtkHost::run_plugin(GtkAppWindow& window, const std::string& name, const Json& args) {
    // Missing or non-string arguments read as empty, so open_url without a url fails the scheme
    // check below.
    auto text = [&](const char* key) {
        auto it = args.find(key);
        return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (name == "app|version") return SORVANE_VERSION;
    if (name == "app|name") return "Sorvane";
    if (name == "app|identifier") return "com.sorvane.app";
    if (name == "app|tile_server") return options_.tile_server ? Json(*options_.tile_server) : Json();
    if (name == "event|listen" || name == "event|unlisten") return nullptr;  // kept in the page
    // Page events carry the label of the view that sent them, set here and never taken from the page.
    if (name == "event|emit") {
        // Without a target the event goes to all windows, the sending one included.
        send(std::nullopt, text("event"), args.value("payload", Json()), window.label());
        return nullptr;
    }
    if (name == "event|emit_to") {
        // A label that no open window has reaches nobody, and the page gets no error for it.
        send(text("target"), text("event"), args.value("payload", Json()), window.label());
        return nullptr;
    }
    // The page's args are the dialog's options. The call returns once the user has answered.
    if (name == "dialog|open") return dialogs_.open(window.gtk_window(), args);
    if (name == "dialog|save") return dialogs_.save(window.gtk_window(), args);
    if (name == "dialog|message") return dialogs_.message(window.gtk_window(), args);
    if (name == "opener|open_url") {
        const std::string url = text("url");
        // Tested here as well as in the bridge script's click handler, because a page can call
        // this command directly with any address.
        if (!allowed_url_scheme(url)) throw std::runtime_error("Not allowed to open url " + url);
        if (!open_with_system(url)) throw std::runtime_error("Adresse konnte nicht geöffnet werden: " + url);
        return nullptr;
    }
    if (name == "opener|reveal_item_in_dir") {
        // Opens the folder that contains the item: for "/a/b.gpx" that is "/a". The file itself is
        // not selected.
        gchar* dir = g_path_get_dirname(text("path").c_str());
        bool ok = open_with_system(dir);
        g_free(dir);
        if (!ok) throw std::runtime_error("Ordner konnte nicht geöffnet werden");
        return nullptr;
    }
    // The window plug-in answers queries only; the interface cannot move, resize or retitle windows.
    if (name == "window|label") return window.label();
    if (name == "window|title") return gtk_window_get_title(window.gtk_window()) ? gtk_window_get_title(window.gtk_window()) : "";
    if (name == "window|is_maximized") return window.geometry().maximized;
    if (name == "window|is_fullscreen") return window.geometry().fullscreen;
    if (name == "window|is_minimized") return window.geometry().minimized;
    if (name == "window|is_visible") return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window.gtk_window())));
    if (name == "window|is_focused") return static_cast<bool>(gtk_window_is_active(window.gtk_window()));
    if (name == "window|inner_size") {
        auto g = window.geometry();
        return Json{{"width", g.width}, {"height", g.height}};
    }
    if (name == "window|outer_position") {
        auto g = window.geometry();
        return Json{{"x", g.x}, {"y", g.y}};
    }
    if (name == "window|scale_factor") return gtk_widget_get_scale_factor(GTK_WIDGET(window.gtk_window()));
    throw std::runtime_error(fmt::format("Command plugin:{} not allowed by ACL", name));
}

// Calls the page's _deliver with the event written out as JSON, which is also a valid JavaScript
// expression. The leading && skips pages without the bridge; an event sent before it is there is
// lost, not queued. No result is asked for.
void GtkHost::deliver(GtkAppWindow& window, std::string_view event, const Json& payload,
                      const std::optional<std::string>& sender) {
    Json message{{"event", event}, {"payload", payload}, {"sender", sender ? Json(*sender) : Json()}};
    std::string script = "window.__SORVANE__&&window.__SORVANE__._deliver(" +
                         message.dump(-1, ' ', false, Json::error_handler_t::replace) + ")";
    webkit_web_view_evaluate_javascript(window.view(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Events from the program itself carry no sender, which the page sees as null; those from pages
// carry a label.
void GtkHost::emit(std::string_view event, const Json& payload) {
    send(std::nullopt, event, payload, std::nullopt);
}

void GtkHost::emit_to(std::string_view label, std::string_view event, const Json& payload) {
    send(std::string(label), event, payload, std::nullopt);
}

void GtkHost::send(std::optional<std::string> target, std::string_view event, const Json& payload,
                   std::optional<std::string> sender) {
    // May be called from any thread, so the closure owns copies of everything; the views and
    // references passed in can be gone before it runs. The windows are looked up only then, so one
    // closed in the meantime is simply not found.
    run_on_main([this, target = std::move(target), e = std::string(event), payload, sender = std::move(sender)] {
        for (auto& [label, w] : windows_)
            if (!target || label == *target) deliver(*w, e, payload, sender);
    });
}

void GtkHost::run_on_main(std::function<void()> work) {
    // The function moves to the heap because GLib carries one plain pointer. The last argument
    // deletes it after the run, or when the source is discarded without one.
    auto* heap = new std::function<void()>(std::move(work));
    // On the thread that owns the main context the work runs at once, before this call returns;
    // from other threads it is queued and this returns immediately. Callers must cope with both.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            // An exception must not pass through GLib's C code, so it is caught and logged here.
            try {
                (*static_cast<std::function<void()>*>(data))();
            } catch (const std::exception& e) {
                write_error_log("app", "Fehler im Hauptthread", e.what());
            }
            return G_SOURCE_REMOVE;
        },
        heap, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The pointer is borrowed and ends with the window; an unknown label gives null.
WindowOps* GtkHost::window(std::string_view label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

// There is at most one window per label. If it is open already, it is shown and focused, and page
// and title are ignored.
WindowOps* GtkHost::open_window(const std::string& label, const std::string& page, const std::string& title) {
    if (auto* existing = window(label)) {
        existing->show();
        existing->focus();
        return existing;
    }
    GtkAppWindow& w = make_window(label, page, 1050, 740, title);
    // Keeps the user from shrinking the window below 640 by 460; it starts at 1050 by 740.
    GdkGeometry hints{};
    hints.min_width = 640;
    hints.min_height = 460;
    gtk_window_set_geometry_hints(w.gtk_window(), nullptr, &hints, GDK_HINT_MIN_SIZE);
    w.show();
    return &w;
}

bool GtkHost::open_with_system(const std::string& url_or_path) {
    std::string uri = url_or_path;
    if (!uri.empty() && uri[0] == '/') {
        gchar* file_uri = g_filename_to_uri(uri.c_str(), nullptr, nullptr);
        if (!file_uri) return false;
        uri = file_uri;
        g_free(file_uri);
    }
    GError* error = nullptr;
    gboolean ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    if (error) g_error_free(error);
    return ok;
}

// The code is stored before the loop is told to stop, so it is in place once gtk_main returns.
void GtkHost::exit(int code) {
    exit_code_ = code;
    gtk_main_quit();
}

}  // namespace sorvane::shell
