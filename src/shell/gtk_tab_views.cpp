#include "shell/gtk_tab_views.h"

#include "browser/page_scripts.h"
#include "shell/gtk_tab_downloads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sorvane::shell {

using browser::PageLoadEvent;
using browser::ViewError;
using browser::ViewRect;

// A view's bounds as the core laid them out, and whether they reached the
// window's right and bottom edges then: such an edge follows the window at
// once when it is resized, in the same frame, before the core lays out again.
struct Placement {
    ViewRect rect;
    bool to_right = false, to_bottom = false;
};

struct GtkTabViews::Tab {
    std::string label;
    WebKitWebView* view = nullptr;
    Placement place;
    browser::TabViewHandlers handlers;
    WebKitUserContentManager* content = nullptr;  // owned by the view; its message signal names this record
};

namespace {

// A tab reaches the program through nothing: addresses of the program's own
// scheme and local files are refused outright.
bool refused_scheme(const char* uri) {
    if (!uri) return false;
    for (const char* scheme : {"app:", "file:"})
        if (g_ascii_strncasecmp(uri, scheme, std::strlen(scheme)) == 0) return true;
    return false;
}

GdkRectangle to_pixels(const ViewRect& r) {
    const auto px = [](double v) { return static_cast<int>(std::lround(v)); };
    return GdkRectangle{px(r.x), px(r.y), std::max(1, px(r.width)), std::max(1, px(r.height))};
}

Placement placement_in(GtkWidget* overlay, const ViewRect& rect) {
    const GdkRectangle r = to_pixels(rect);
    const int width = gtk_widget_get_allocated_width(overlay), height = gtk_widget_get_allocated_height(overlay);
    return {rect, r.x + r.width >= width, r.y + r.height >= height};
}

GdkRectangle place_in(GtkWidget* overlay, const Placement& p) {
    GdkRectangle r = to_pixels(p.rect);
    if (p.to_right) r.width = std::max(1, gtk_widget_get_allocated_width(overlay) - r.x);
    if (p.to_bottom) r.height = std::max(1, gtk_widget_get_allocated_height(overlay) - r.y);
    return r;
}

bool same_pixels(const ViewRect& a, const ViewRect& b) {
    const GdkRectangle x = to_pixels(a), y = to_pixels(b);
    return x.x == y.x && x.y == y.y && x.width == y.width && x.height == y.height;
}

}  // namespace

GtkTabViews::GtkTabViews(const TabContextOptions& options) : scripts_open_windows_(options.scripts_open_windows) {
    const std::string data = (options.profile_dir / "data").string();
    const std::string cache = (options.profile_dir / "cache").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    if (options.proxy) {
        WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(options.proxy->c_str(), nullptr);
        webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
        webkit_network_proxy_settings_free(proxy);
    }
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    // Cookies outlive the run only with a storage file: a sign-in survives a restart.
    g_mkdir_with_parents(data.c_str(), 0700);
    const std::string cookies = (options.profile_dir / "data" / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    g_object_unref(manager);
    connect_tab_downloads(
        context_,
        [this](WebKitWebView* view) -> const browser::TabViewHandlers* {
            for (const auto& [label, tab] : views_)
                if (tab->view == view) return &tab->handlers;
            return nullptr;
        },
        options.download_time_limit);
}

GtkTabViews::~GtkTabViews() {
    attach(nullptr);
    if (context_) g_object_unref(context_);
}

void GtkTabViews::attach(GtkAppWindow* main) {
    if (main_ && position_handler_) g_signal_handler_disconnect(main_->overlay(), position_handler_);
    position_handler_ = 0;
    main_ = main;
    if (!main) {
        // The views die with the window; none of their signals may reach a freed record.
        for (auto& [label, tab] : views_) {
            g_signal_handlers_disconnect_by_data(tab->view, tab.get());
            g_signal_handlers_disconnect_by_data(tab->content, tab.get());
        }
        views_.clear();
        stack_.clear();
        return;
    }
    stack_ = {GTK_WIDGET(main->view())};
    position_handler_ = g_signal_connect(main->overlay(), "get-child-position", G_CALLBACK(place_child), this);
}

gboolean GtkTabViews::place_child(GtkOverlay*, GtkWidget* child, GdkRectangle* out, gpointer data) {
    auto* self = static_cast<GtkTabViews*>(data);
    if (!self->main_) return FALSE;
    // The interface's view keeps the whole window (see set_main_view_bounds).
    if (child == GTK_WIDGET(self->main_->view())) return FALSE;
    for (auto& [label, tab] : self->views_) {
        if (GTK_WIDGET(tab->view) != child) continue;
        *out = self->tab_pixels(*tab);
        return TRUE;
    }
    return FALSE;
}

bool GtkTabViews::below_interface(GtkWidget* widget) const {
    const auto interface = std::find(stack_.begin(), stack_.end(), GTK_WIDGET(main_->view()));
    return std::find(stack_.begin(), interface, widget) != interface;
}

// A tab below the interface's view lies left of the window, at its own size: where the interface's view has
// not painted yet (as the window opens or grows), no hidden tab's page can show through.
// The view stays mapped and keeps its size, so its page runs on unthrottled and keeps its layout and
// scroll position; only its window is out of sight.
GdkRectangle GtkTabViews::tab_pixels(const Tab& tab) const {
    GdkRectangle r = place_in(GTK_WIDGET(main_->overlay()), tab.place);
    if (below_interface(GTK_WIDGET(tab.view))) r.x = -r.width;
    return r;
}

// Moves a tab's window where the next layout will put it, at once: the stacking changes at once too, and a
// tab raised or lowered must not wait a frame in its old place.
void GtkTabViews::move_now(const Tab& tab) {
    GdkWindow* window = gtk_widget_get_parent_window(GTK_WIDGET(tab.view));
    if (!window || window == gtk_widget_get_window(GTK_WIDGET(main_->overlay()))) return;
    GtkAllocation origin;
    gtk_widget_get_allocation(GTK_WIDGET(main_->overlay()), &origin);
    const GdkRectangle r = tab_pixels(tab);
    gdk_window_move_resize(window, origin.x + r.x, origin.y + r.y, r.width, r.height);
}

browser::WindowInnerSize GtkTabViews::main_inner_size() {
    if (!main_) throw ViewError("no main window");
    int w = 0, h = 0;
    gtk_window_get_size(main_->gtk_window(), &w, &h);
    const double scale = gtk_widget_get_scale_factor(GTK_WIDGET(main_->gtk_window()));
    return {scale, w * scale, h * scale};
}

// The interface's view is never made smaller than the window: a shown tab lies above it, below the
// chrome, and covers the rest. Shrinking it would make the interface lay itself out and paint at the whole
// window's size again each time a dialog opens over the tab (the window's own background, then the
// dialog, for tens of milliseconds, and far longer on the first opening), where now the dialog is already
// painted underneath when the tab steps aside.
void GtkTabViews::set_main_view_bounds(const ViewRect&) {}

void GtkTabViews::set_main_view_auto_resize(bool on) {
    // The interface takes the keyboard back when no tab lies over it any more.
    if (main_ && on) gtk_widget_grab_focus(GTK_WIDGET(main_->view()));
}

void GtkTabViews::add_view(const std::string& label, const std::string& url, const std::string& init_script,
                           const ViewRect& rect, browser::TabViewHandlers handlers) {
    if (!main_) throw ViewError("no main window");
    if (views_.count(label)) throw ViewError("a view named " + label + " exists");
    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    // The program's page scripts live in a world of their own: the page sees neither them nor the
    // handler, which exists in that world only, so no page can forge their messages.
    webkit_user_content_manager_register_script_message_handler_in_world(ucm, browser::kPageMessageHandler,
                                                                          browser::kPageScriptWorld);
    if (!init_script.empty()) {
        WebKitUserScript* script = webkit_user_script_new_for_world(
            init_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
            browser::kPageScriptWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script(ucm, script);
        webkit_user_script_unref(script);
    }
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", ucm, nullptr));
    g_object_unref(ucm);
    if (scripts_open_windows_)
        webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view), TRUE);

    auto owned = std::make_unique<Tab>(Tab{label, view, placement_in(GTK_WIDGET(main_->overlay()), rect), std::move(handlers)});
    Tab* t = owned.get();
    t->content = ucm;
    const std::string message_signal = std::string("script-message-received::") + browser::kPageMessageHandler;
    g_signal_connect(ucm, message_signal.c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
                         auto* tab = static_cast<Tab*>(data);
                         JSCValue* value = webkit_javascript_result_get_js_value(result);
                         if (!tab->handlers.page_message || !jsc_value_is_string(value)) return;
                         gchar* text = jsc_value_to_string(value);
                         const char* uri = webkit_web_view_get_uri(tab->view);
                         tab->handlers.page_message(uri ? uri : "", text ? text : "");
                         g_free(text);
                     }),
                     t);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                         auto* tab = static_cast<Tab*>(data);
                         if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return;
                         if (!tab->handlers.page_load) return;
                         const char* uri = webkit_web_view_get_uri(v);
                         tab->handlers.page_load(uri ? uri : "", event == WEBKIT_LOAD_STARTED ? PageLoadEvent::Started
                                                                                               : PageLoadEvent::Finished);
                     }),
                     t);
    g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer data) {
                         auto* tab = static_cast<Tab*>(data);
                         const char* title = webkit_web_view_get_title(v);
                         if (tab->handlers.title_changed) tab->handlers.title_changed(title ? title : "");
                     }),
                     t);
    // A page's request for a new window: handed on, and always denied.
    g_signal_connect(view, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer data) -> GtkWidget* {
                         auto* tab = static_cast<Tab*>(data);
                         WebKitURIRequest* request = webkit_navigation_action_get_request(action);
                         const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
                         if (uri && tab->handlers.new_window) tab->handlers.new_window(uri);
                         return nullptr;
                     }),
                     t);
    g_signal_connect(view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer) -> gboolean {
                         if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
                         WebKitNavigationAction* action =
                             webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                         WebKitURIRequest* request = webkit_navigation_action_get_request(action);
                         if (!refused_scheme(request ? webkit_uri_request_get_uri(request) : nullptr)) return FALSE;
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                     }),
                     nullptr);
    // No tab may ask for the camera, the microphone, the location or the like.
    g_signal_connect(view, "permission-request",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, gpointer) -> gboolean {
                         webkit_permission_request_deny(request);
                         return TRUE;
                     }),
                     nullptr);

    gtk_overlay_add_overlay(main_->overlay(), GTK_WIDGET(view));
    views_[label] = std::move(owned);
    stack_.push_back(GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));
    restack();
    webkit_web_view_load_uri(view, url.c_str());
}

GtkTabViews::Tab& GtkTabViews::must(const std::string& label) {
    auto it = views_.find(label);
    if (it == views_.end()) throw ViewError("no web view " + label);
    return *it->second;
}

void GtkTabViews::set_bounds(const std::string& label, const ViewRect& rect) {
    Tab& tab = must(label);
    if (same_pixels(tab.place.rect, rect)) return;
    tab.place = placement_in(GTK_WIDGET(main_->overlay()), rect);
    gtk_widget_queue_resize(GTK_WIDGET(main_->overlay()));
}

// Puts the overlay's children, and their windows, in the order of stack_.
void GtkTabViews::restack() {
    if (!main_) return;
    for (std::size_t i = 0; i < stack_.size(); ++i)
        gtk_overlay_reorder_overlay(main_->overlay(), stack_[i], static_cast<int>(i));
    for (GtkWidget* child : stack_) {
        // Each overlay child has a window of its own; its stacking decides what is seen and clicked.
        if (GdkWindow* window = gtk_widget_get_parent_window(child);
            window && window != gtk_widget_get_window(GTK_WIDGET(main_->overlay())))
            gdk_window_raise(window);
    }
}

void GtkTabViews::show(const std::string& label) {
    Tab& tab = must(label);
    GtkWidget* widget = GTK_WIDGET(tab.view);
    const bool on_top = !stack_.empty() && stack_.back() == widget;
    if (on_top) return;  // a re-layout leaves the focus where the user put it (the panel's strip, say)
    std::erase(stack_, widget);
    stack_.push_back(widget);
    restack();
    move_now(tab);
    // The tab that comes to the top takes the keyboard.
    gtk_widget_grab_focus(widget);
}

void GtkTabViews::hide(const std::string& label) {
    Tab& tab = must(label);
    GtkWidget* widget = GTK_WIDGET(tab.view);
    // Already below the interface's view: nothing to restack.
    if (below_interface(widget)) return;
    std::erase(stack_, widget);
    stack_.insert(stack_.begin(), widget);
    restack();
    move_now(tab);
    // A view under the interface keeps no keyboard.
    if (gtk_widget_has_focus(widget)) gtk_widget_grab_focus(GTK_WIDGET(main_->view()));
}

void GtkTabViews::navigate(const std::string& label, const std::string& url) {
    webkit_web_view_load_uri(must(label).view, url.c_str());
}

void GtkTabViews::reload(const std::string& label) { webkit_web_view_reload(must(label).view); }

void GtkTabViews::eval_script(const std::string& label, const std::string& script) {
    webkit_web_view_evaluate_javascript(must(label).view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

namespace {

struct CallDone {
    std::function<void(browser::ScriptAnswer)> done;
};

void call_finished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<CallDone> call(static_cast<CallDone*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    browser::ScriptAnswer answer;
    if (!value) {
        answer.text = error && error->message ? error->message : "unknown error";
        if (error) g_error_free(error);
    } else {
        gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
        answer.ok = true;
        answer.text = text ? text : "null";
        g_free(text);
        g_object_unref(value);
    }
    call->done(std::move(answer));
}

}  // namespace

void GtkTabViews::call_script(const std::string& label, const std::string& body, browser::ScriptWorld world,
                              std::function<void(browser::ScriptAnswer)> done) {
    WebKitWebView* view = must(label).view;
    const char* world_name = world == browser::ScriptWorld::Isolated ? browser::kPageScriptWorld : nullptr;
    if (!done) {
        webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, world_name, nullptr, nullptr,
                                                       nullptr, nullptr);
        return;
    }
    auto* call = new CallDone{std::move(done)};
    webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, world_name, nullptr, nullptr,
                                                   call_finished, call);
}

void GtkTabViews::close(const std::string& label) {
    auto it = views_.find(label);
    if (it == views_.end()) return;
    GtkWidget* widget = GTK_WIDGET(it->second->view);
    std::erase(stack_, widget);
    auto tab = std::move(it->second);
    views_.erase(it);
    g_signal_handlers_disconnect_by_data(widget, tab.get());
    g_signal_handlers_disconnect_by_data(tab->content, tab.get());
    gtk_widget_destroy(widget);
}

}  // namespace sorvane::shell
