#pragma once
// The GTK/WebKit implementation of the back end's Host: windows with the
// interface's web views, the app:// scheme, the invoke bridge and the shell's
// own plug-in functions (dialogs, opener, events, window queries).
#include "core/dispatch.h"
#include "core/host.h"
#include "shell/answer_runs.h"
#include "shell/dialogs.h"
#include "shell/gtk_window.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

namespace sorvane::shell {

struct ShellOptions {
    std::string invoke_key;
    bool automation = false;
    std::filesystem::path web_data_dir;  // local storage of the interface survives restarts here
    std::optional<std::filesystem::path> dialog_queue;
    std::optional<std::string> tile_server;  // automation only: the origin of a local test tile server
};

class GtkHost : public Host {
public:
    explicit GtkHost(ShellOptions options);
    ~GtkHost() override;

    // Creates the hidden main window loading the interface.
    GtkAppWindow& create_main_window();
    void attach(App& app, Dispatcher& dispatcher) {
        app_ = &app;
        dispatcher_ = &dispatcher;
    }

    void emit(std::string_view event, const Json& payload) override;
    void emit_to(std::string_view label, std::string_view event, const Json& payload) override;
    void run_on_main(std::function<void()> work) override;
    WindowOps* window(std::string_view label) override;
    WindowOps* open_window(const std::string& label, const std::string& page, const std::string& title) override;
    bool open_with_system(const std::string& url_or_path) override;
    void exit(int code) override;

    int exit_code() const { return exit_code_; }

    // Called for every message of an interface view (from the script message handler).
    void on_message(GtkAppWindow& window, JSCValue* value, WebKitScriptMessageReply* reply);
    WebKitWebView* on_automation_create_view();
    // Window lifecycle hooks for the core (geometry, close side effects).
    std::function<bool(GtkAppWindow&)> on_close_requested;  // true: keep the window open
    std::function<void(GtkAppWindow&)> on_configure;
    std::function<void(GtkAppWindow&)> on_destroyed;
    std::function<void(GtkAppWindow&)> on_page_load;  // the interface page starts to (re)load

private:
    GtkAppWindow& make_window(const std::string& label, const std::string& page, int width, int height,
                              const std::string& title);
    // sender: label of the view whose page emitted the event; none for the back end's own events.
    void send(std::optional<std::string> target, std::string_view event, const Json& payload,
              std::optional<std::string> sender);
    void deliver(GtkAppWindow& window, std::string_view event, const Json& payload,
                 const std::optional<std::string>& sender);
    Json run_plugin(GtkAppWindow& window, const std::string& name, const Json& args);
    void forget_window(const std::string& label);

    void drop(WebKitScriptMessageReply* reply);

    ShellOptions options_;
    std::string content_security_policy_;
    // Messages without the right key stay unanswered: their replies are held
    // here (the oldest released once many have piled up).
    std::deque<WebKitScriptMessageReply*> dropped_;
    WebKitWebContext* context_ = nullptr;
    std::map<std::string, std::unique_ptr<GtkAppWindow>, std::less<>> windows_;
    Dialogs dialogs_;
    // Long answers' runs not yet fetched by the page; 4 MiB a run keeps the
    // page parsing while the next run crosses.
    AnswerRuns answer_runs_{std::size_t{4} << 20};
    App* app_ = nullptr;
    Dispatcher* dispatcher_ = nullptr;
    int exit_code_ = 0;
};

// True when a message may reach the application's commands: the view is one of
// the interface's windows and shows a page of the embedded interface.
bool is_app_page(std::string_view window_label, std::string_view uri);

}  // namespace sorvane::shell
