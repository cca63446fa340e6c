#pragma once
// Test support: a temporary data folder, a recording fake shell, and calls
// through the real command dispatch with JSON in and out.
#include "core/app.h"
#include "core/dispatch.h"
#include "core/host.h"
#include "util/json.h"

#include <filesystem>
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sorvane::testing {

// A folder under the system's temporary directory, removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct RecordedEvent {
    std::string target;  // empty: to every window
    std::string event;
    Json payload;
};

// A window that records what was asked of it.
class FakeWindow : public WindowOps {
public:
    explicit FakeWindow(std::string label, std::string initial_title = {})
        : title(std::move(initial_title)), label_(std::move(label)) {}
    std::string label() const override { return label_; }
    WindowGeometry geometry() const override { return geometry_; }
    bool position_known() const override { return true; }
    std::vector<MonitorInfo> monitors() const override { return monitors_; }
    void set_position(int x, int y) override { geometry_.x = x, geometry_.y = y, calls.push_back("set_position"); }
    void set_size(int w, int h) override { geometry_.width = w, geometry_.height = h, calls.push_back("set_size"); }
    void center() override { calls.push_back("center"); }
    void maximize() override { geometry_.maximized = true, calls.push_back("maximize"); }
    void set_fullscreen(bool on) override { geometry_.fullscreen = on, calls.push_back("set_fullscreen"); }
    void show() override { calls.push_back("show"); }
    void unminimize() override { calls.push_back("unminimize"); }
    void focus() override { calls.push_back("focus"); }
    void set_title(const std::string& t) override { title = t, calls.push_back("set_title"); }
    void close() override { calls.push_back("close"); }

    std::string title;
    std::vector<std::string> calls;
    WindowGeometry geometry_;
    std::vector<MonitorInfo> monitors_;

private:
    std::string label_;
};

class FakeHost : public Host {
public:
    void emit(std::string_view event, const Json& payload) override;
    void emit_to(std::string_view label, std::string_view event, const Json& payload) override;
    void run_on_main(std::function<void()> work) override;  // runs at once
    WindowOps* window(std::string_view label) override;
    // Opens a FakeWindow unless `refuse_windows` is set.
    WindowOps* open_window(const std::string& label, const std::string& page, const std::string& title) override;
    FakeWindow& add_window(const std::string& label);
    void remove_window(const std::string& label);
    bool refuse_windows = false;
    std::vector<std::string> opened_pages;
    bool open_with_system(const std::string& url_or_path) override;
    void exit(int code) override { exit_code = code; }

    std::vector<RecordedEvent> events() const;
    std::vector<RecordedEvent> events_named(std::string_view name) const;
    void clear_events();
    std::vector<std::string> opened;
    std::atomic<int> exit_code{-1};
    // Called after each event was recorded, on the emitting thread; lets a test
    // act at a chosen point of a run (a cancel, a collection switch).
    std::function<void(const RecordedEvent&)> on_event;

private:
    mutable std::mutex mutex_;
    std::vector<RecordedEvent> events_;
    std::map<std::string, std::unique_ptr<FakeWindow>, std::less<>> windows_;
};

struct CallResult {
    bool found = true;  // false: the dispatch did not know the command
    bool ok = false;
    Json value;         // the answer when ok
    std::string error;  // the error text when not ok
};

// One application on a fresh data folder, with the full command table. Its
// on-line services point at a closed port on 127.0.0.1 with short time limits,
// so no test reaches the internet; tests aim them at a FakeHttpServer.
class TestApp {
public:
    TestApp();
    explicit TestApp(const std::filesystem::path& data_dir);  // reuse a folder (restart)
    ~TestApp();

    // Calls a command through the dispatch and waits for its answer (any kind).
    CallResult call(const std::string& name, const Json& args = Json::object());
    // Dispatches without waiting; the future holds the answer.
    std::future<CallResult> call_async(const std::string& name, const Json& args = Json::object());
    // As call(), but fails the test on an error answer and returns the value.
    Json ok(const std::string& name, const Json& args = Json::object());
    // As call(), but fails the test on success and returns the error text.
    std::string err(const std::string& name, const Json& args = Json::object());

    App& app() { return *app_; }
    FakeHost& host() { return host_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }

private:
    std::unique_ptr<TempDir> owned_;
    std::filesystem::path data_dir_;
    FakeHost host_;
    std::unique_ptr<App> app_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

// Path of a file below the project's source folder (fixtures, ../shared testdata).
std::filesystem::path source_path(const std::string& relative);
std::filesystem::path shared_testdata(const std::string& relative);

}  // namespace sorvane::testing
