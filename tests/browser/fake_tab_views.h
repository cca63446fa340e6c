#pragma once
// The shell's website views as a recording fake: views by label with their
// address, bounds and stacking, and failures on demand.
#include "browser/tab_views.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace sorvane::testing {

class FakeTabViews : public browser::TabViews {
public:
    struct View {
        std::string url;
        browser::ViewRect rect;
        browser::TabViewHandlers handlers;
        std::vector<std::string> calls;  // "navigate URL", "reload", "eval SCRIPT", "call SCRIPT"
    };

    bool has_main_window() override { return main_window; }
    browser::WindowInnerSize main_inner_size() override;
    void set_main_view_bounds(const browser::ViewRect& rect) override;
    void set_main_view_auto_resize(bool on) override;
    void add_view(const std::string& label, const std::string& url, const std::string& init_script,
                  const browser::ViewRect& rect, browser::TabViewHandlers handlers) override;
    bool has_view(const std::string& label) override;
    void set_bounds(const std::string& label, const browser::ViewRect& rect) override;
    void show(const std::string& label) override;
    void hide(const std::string& label) override;
    void navigate(const std::string& label, const std::string& url) override;
    void reload(const std::string& label) override;
    void eval_script(const std::string& label, const std::string& script) override;
    void close(const std::string& label) override;
    void call_script(const std::string& label, const std::string& body, browser::ScriptWorld world,
                     std::function<void(browser::ScriptAnswer)> done) override;

    // A script call waiting for its answer.
    struct Call {
        std::string label, body;
        browser::ScriptWorld world;
        std::function<void(browser::ScriptAnswer)> done;
    };
    // Takes the calls that wait for an answer (those with a callback).
    std::vector<Call> take_calls();

    // The label on top of the stack among the tab views, or "" when the
    // interface's view covers them all.
    std::string top_view();
    View view(const std::string& label);
    std::vector<std::string> labels();

    bool main_window = true;
    browser::WindowInnerSize size{1.0, 1200, 800};
    browser::ViewRect main_bounds;
    bool main_auto_resize = true;
    std::set<std::string> fail;  // operation names that throw ViewError ("add_view", "navigate", ...)

private:
    void maybe_fail(const char* operation);
    View& must(const std::string& label);
    std::mutex mutex_;
    std::map<std::string, View> views_;
    std::vector<std::string> stack_;
    std::vector<Call> calls_;  // bottom to top; "main" is the interface's view
};

}  // namespace sorvane::testing
