#pragma once
// What the back end needs of the windowing shell. The GTK/WebKit shell in
// src/shell implements it; tests use a recording fake (tests/testkit).
#include "util/json.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

struct MonitorInfo {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

struct WindowGeometry {
    int x = 0, y = 0;          // outer frame, physical pixels
    int width = 0, height = 0; // content area, physical pixels
    bool maximized = false;
    bool fullscreen = false;
    bool minimized = false;
};

// One top-level window ("main" or "detached-map"). Every call is made on the main thread.
class WindowOps {
public:
    virtual ~WindowOps() = default;
    virtual std::string label() const = 0;
    virtual WindowGeometry geometry() const = 0;
    virtual bool position_known() const = 0;  // false on Wayland: positions can't be read or set
    virtual std::vector<MonitorInfo> monitors() const = 0;
    virtual void set_position(int x, int y) = 0;
    virtual void set_size(int width, int height) = 0;
    virtual void center() = 0;
    virtual void maximize() = 0;
    virtual void set_fullscreen(bool on) = 0;
    virtual void show() = 0;
    virtual void unminimize() = 0;
    virtual void focus() = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void close() = 0;  // asks to close, as the user's closing would
};

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct DialogOptions {
    std::string title;
    std::string default_path;
    std::vector<FileFilter> filters;
    bool multiple = false;
    bool directory = false;
};

class Host {
public:
    virtual ~Host() = default;
    // Events to the interface: to every window, or to the window of one label.
    virtual void emit(std::string_view event, const Json& payload) = 0;
    virtual void emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;
    // Runs `work` on the main thread later; callable from any thread.
    virtual void run_on_main(std::function<void()> work) = 0;
    // Window lookup; only on the main thread. Null when no such window exists.
    virtual WindowOps* window(std::string_view label) = 0;
    // Creates a top-level window showing an interface page ("index.html?detached=map"),
    // or shows the existing window of that label. Main thread only.
    virtual WindowOps* open_window(const std::string& label, const std::string& page, const std::string& title) = 0;
    // Opens a URL or a file with the system's handler; false when that failed.
    virtual bool open_with_system(const std::string& url_or_path) = 0;
    // Asks the shell to end the program with `code`.
    virtual void exit(int code) = 0;
};

}  // namespace sorvane
