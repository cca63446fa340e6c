#pragma once
// The browser's website tabs in the main window: WebKit views in the window's
// overlay, in a web context of their own (persistent website data, no app://
// scheme, no invoke handler), placed at exact bounds above the interface's
// view, which keeps the whole window, and hidden by stacking them below it,
// never by unmapping them.
#include "browser/downloads.h"
#include "browser/tab_views.h"
#include "shell/gtk_window.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace sorvane::shell {

struct TabContextOptions {
    std::filesystem::path profile_dir;  // cookies, local storage and cache of the websites
    std::optional<std::string> proxy;   // automation only: every request goes through this HTTP proxy
    // Automation only: a page may ask for a window without a user's click, so that the flows, which have
    // no input device, can drive the new-window road. A normal run keeps WebKit's popup rule.
    bool scripts_open_windows = false;
    // A tab's download still running after this long is cancelled as failed.
    std::chrono::milliseconds download_time_limit = browser::kDownloadTimeLimit;
};

class GtkTabViews : public browser::TabViews {
public:
    explicit GtkTabViews(const TabContextOptions& options);
    ~GtkTabViews() override;

    // The window whose overlay holds the tabs; null when it is gone.
    void attach(GtkAppWindow* main);

    bool has_main_window() override { return main_ != nullptr; }
    browser::WindowInnerSize main_inner_size() override;
    void set_main_view_bounds(const browser::ViewRect& rect) override;
    void set_main_view_auto_resize(bool on) override;
    void add_view(const std::string& label, const std::string& url, const std::string& init_script,
                  const browser::ViewRect& rect, browser::TabViewHandlers handlers) override;
    bool has_view(const std::string& label) override { return views_.count(label) > 0; }
    void set_bounds(const std::string& label, const browser::ViewRect& rect) override;
    void show(const std::string& label) override;
    void hide(const std::string& label) override;
    void navigate(const std::string& label, const std::string& url) override;
    void reload(const std::string& label) override;
    void eval_script(const std::string& label, const std::string& script) override;
    void close(const std::string& label) override;
    void call_script(const std::string& label, const std::string& body, browser::ScriptWorld world,
                     std::function<void(browser::ScriptAnswer)> done) override;

    struct Tab;

private:
    Tab& must(const std::string& label);
    void restack();
    bool below_interface(GtkWidget* widget) const;
    GdkRectangle tab_pixels(const Tab& tab) const;
    void move_now(const Tab& tab);
    static gboolean place_child(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* out, gpointer self);

    WebKitWebContext* context_ = nullptr;
    bool scripts_open_windows_ = false;
    GtkAppWindow* main_ = nullptr;
    gulong position_handler_ = 0;
    std::map<std::string, std::unique_ptr<Tab>, std::less<>> views_;
    std::vector<GtkWidget*> stack_;  // overlay children from bottom to top, the interface's view among them
};

}  // namespace sorvane::shell
