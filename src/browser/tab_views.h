#pragma once
// What the browser needs of the shell: the website views of the main window.
// The GTK shell implements it (src/shell); tests use a recording fake. Every
// call is made on the main thread; the tab code gets there through
// `on_main_thread` (core/main_thread.h).
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace sorvane::browser {

// Logical pixels.
struct ViewRect {
    double x = 0, y = 0, width = 1, height = 1;
};

// The main window's inner size in physical pixels and its scale factor.
struct WindowInnerSize {
    std::optional<double> scale;  // none: could not be read
    double width = 0, height = 0;
};

enum class PageLoadEvent { Started, Finished };

// The handlers a tab's view calls, on the main thread; none of them blocks.
// A handler left empty is simply not called.
struct TabViewHandlers {
    // A page asks for a new window; the view denies it whatever the handler does.
    std::function<void(const std::string& url)> new_window;
    std::function<void(const std::string& url, PageLoadEvent event)> page_load;
    std::function<void(const std::string& title)> title_changed;
    // A message of the program's page scripts, with the page's URL when it arrived.
    std::function<void(const std::string& page_url, const std::string& message)> page_message;
    // A download asks where to be written (the view's proposal at hand): the
    // destination, or none to cancel it.
    std::function<std::optional<std::string>(const std::string& url, const std::string& proposed_destination)>
        download_requested;
    // An accepted download ended: the written file (none when there is none)
    // and, for a failure, its cause.
    std::function<void(const std::string& url, const std::optional<std::string>& path, bool success,
                       const std::string& error)>
        download_finished;
};

// Where a script runs: the program's own script world (the page scripts'
// world; the page cannot see it) or the page's world.
enum class ScriptWorld { Isolated, Page };

// The answer of a script run as a function: its value as text when ok, else
// the web view's error message.
struct ScriptAnswer {
    bool ok = false;
    std::string text;
};

// Thrown by the operations below with the shell's cause.
struct ViewError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TabViews {
public:
    virtual ~TabViews() = default;
    // False while the window "main" does not exist.
    virtual bool has_main_window() = 0;
    virtual WindowInnerSize main_inner_size() = 0;  // throws ViewError
    // The interface's own view: its bounds, and whether it follows the window's size.
    virtual void set_main_view_bounds(const ViewRect& rect) = 0;
    virtual void set_main_view_auto_resize(bool on) = 0;

    // A website view with `label` showing `url`, at `rect`, above every other view.
    // `init_script` runs at document start in the main frame, in the program's
    // own script world, whose messages reach `handlers.page_message`; empty: none.
    virtual void add_view(const std::string& label, const std::string& url, const std::string& init_script,
                          const ViewRect& rect, TabViewHandlers handlers) = 0;
    virtual bool has_view(const std::string& label) = 0;
    virtual void set_bounds(const std::string& label, const ViewRect& rect) = 0;
    // Shown: stacked on top and given the keyboard focus. Hidden: stacked below
    // the interface's view, still mapped, so its page runs at full speed.
    virtual void show(const std::string& label) = 0;
    virtual void hide(const std::string& label) = 0;
    virtual void navigate(const std::string& label, const std::string& url) = 0;
    virtual void reload(const std::string& label) = 0;
    virtual void eval_script(const std::string& label, const std::string& script) = 0;  // no answer
    // Runs `body` as the body of an asynchronous function in `world`; `done`
    // (main thread) gets the awaited value turned into text, once. Empty `done`: no answer.
    virtual void call_script(const std::string& label, const std::string& body, ScriptWorld world,
                             std::function<void(ScriptAnswer)> done) = 0;
    virtual void close(const std::string& label) = 0;
};

}  // namespace sorvane::browser
