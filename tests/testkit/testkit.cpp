/*
 * Runs the real application inside a test, with a fake host in place of the desktop shell. TestApp
 * builds a data folder, the App and a Dispatcher in that order, and cuts the on-line services off
 * before a command can run. A call travels through the Dispatcher to a PromiseResponder, whose
 * future hands the answer back to the waiting test. Meanwhile FakeHost records events under a
 * mutex, because commands may emit from other threads, and gives out copies of them.
 */
#include "testkit/testkit.h"

#include "program/setup.h"
#include "testkit/fake_http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

namespace fs = std::filesystem;

namespace sorvane::testing {

TempDir::TempDir() {
    // mkdtemp writes the unique name over the six X in place, so it needs this writable string.
    // temp_directory_path follows TMPDIR, which lets a test redirect folders made later.
    std::string tmpl = (fs::temp_directory_path() / "sorvane-test-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, so a folder that can't be
    // deleted doesn't end the test run from a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void FakeHost::emit(std::string_view event, const Json& payload) { emit_to("", event, payload); }

void FakeHost::emit_to(std::string_view label, std::string_view event, const Json& payload) {
    RecordedEvent e{std::string(label), std::string(event), payload};
    {
        std::lock_guard lock(mutex_);
        events_.push_back(e);
    }
    // Runs after the lock is released: the hook may call events() or emit again, and either would
    // deadlock on this non-recursive mutex.
    if (on_event) on_event(e);
}

void FakeHost::run_on_main(std::function<void()> work) { work(); }

bool FakeHost::open_with_system(const std::string& url_or_path) {
    std::lock_guard lock(mutex_);
    opened.push_back(url_or_path);
    return true;
}

WindowOps* FakeHost::window(std::string_view label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

WindowOps* FakeHost::open_window(const std::string& label, const std::string& page, const std::string& title) {
    // Refusal comes before the page is noted, so opened_pages lists just the windows that did
    // open.
    if (refuse_windows) return nullptr;
    opened_pages.push_back(page);
    auto& w = add_window(label);
    w.title = title;
    return &w;
}

FakeWindow& FakeHost::add_window(const std::string& label) {
    auto& slot = windows_[label];
    // Adding a label a second time destroys the earlier FakeWindow, so pointers and references to
    // it must not be used afterwards.
    slot = std::make_unique<FakeWindow>(label);
    return *slot;
}

void FakeHost::remove_window(const std::string& label) { windows_.erase(label); }

std::vector<RecordedEvent> FakeHost::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<RecordedEvent> FakeHost::events_named(std::string_view name) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedEvent> out;
    for (const auto& e : events_)
        if (e.event == name) out.push_back(e);
    return out;
}

void FakeHost::clear_events() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

namespace {

class PromiseResponder : public Responder {
public:
    void resolve(const Json& value) override { settle(CallResult{true, true, value, {}}); }
    void reject(const std::string& error_text) override { settle(CallResult{true, false, nullptr, error_text}); }
    std::future<CallResult> future() { return promise_.get_future(); }

private:
    void settle(CallResult r) {
        // exchange returns the old value: the first answer sees false and goes on, a second sees
        // true. Setting the promise twice would throw, so the second answer becomes a test failure
        // instead.
        if (settled_.exchange(true)) {
            ADD_FAILURE() << "a command answered twice";
            return;
        }
        promise_.set_value(std::move(r));
    }
    std::promise<CallResult> promise_;
    std::atomic<bool> settled_{false};
};

}  // namespace

namespace {

void offline_services(App& app) {
    auto& online = app.online();
    const std::string nobody = "http://127.0.0.1:" + std::to_string(FakeHttpServer::closed_port());
    online.dem_origins = {nobody, nobody};
    online.dem_timeout = std::chrono::seconds(5);
    // With an empty base the update check answers that no server is set up; a test that needs one
    // sets its own.
    online.update_base.clear();
    online.installer_launcher.reset();
}

}  // namespace

TestApp::TestApp() : owned_(std::make_unique<TempDir>()), data_dir_(owned_->path()) {
    app_ = setup_app(host_, data_dir_);
    offline_services(*app_);
    dispatcher_ = std::make_unique<Dispatcher>(*app_, build_command_table());
}

// owned_ stays null here, so the folder outlives this object and a later TestApp can open the same
// data.
TestApp::TestApp(const fs::path& data_dir) : data_dir_(data_dir) {
    app_ = setup_app(host_, data_dir_);
    offline_services(*app_);
    dispatcher_ = std::make_unique<Dispatcher>(*app_, build_command_table());
}

TestApp::~TestApp() {
    // The dispatcher was built on *app_, so it goes first.
    dispatcher_.reset();
    app_.reset();  // joins the pools before the folder goes
}

std::future<CallResult> TestApp::call_async(const std::string& name, const Json& args) {
    auto responder = std::make_shared<PromiseResponder>();
    auto future = responder->future();
    // An unknown command gets no answer through the responder. A second, already filled promise
    // gives the caller found == false at once instead of a broken one.
    if (!dispatcher_->dispatch(Invoke{name, args, "main", responder})) {
        std::promise<CallResult> missing;
        missing.set_value(CallResult{false, false, nullptr, {}});
        return missing.get_future();
    }
    return future;
}

CallResult TestApp::call(const std::string& name, const Json& args) {
    auto future = call_async(name, args);
    if (future.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        ADD_FAILURE() << "command " << name << " did not answer";
        // A timeout counts as a found command that failed, so ok() reports it and err() returns
        // "timeout".
        return CallResult{true, false, nullptr, "timeout"};
    }
    return future.get();
}

Json TestApp::ok(const std::string& name, const Json& args) {
    auto r = call(name, args);
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    // After a failure the caller still gets a value, null for a rejected command.
    EXPECT_TRUE(r.found) << name << " not found";
    EXPECT_TRUE(r.ok) << name << " failed: " << r.error;
    return r.value;
}

std::string TestApp::err(const std::string& name, const Json& args) {
    auto r = call(name, args);
    EXPECT_TRUE(r.found) << name << " not found";
    EXPECT_FALSE(r.ok) << name << " unexpectedly answered " << r.value.dump();
    return r.error;
}

fs::path source_path(const std::string& relative) {
    const char* root = std::getenv("SORVANE_SOURCE_DIR");
    fs::path base = root ? fs::path(root) : fs::current_path();
    return base / relative;
}

// The shared test files lie beside the main checkout; a worktree further
// down finds them in the nearest folder above it that holds them.
fs::path shared_testdata(const std::string& relative) {
    const fs::path beside = source_path("../shared/testdata");
    fs::path folder = fs::absolute(source_path("."));
    // With the source in /w/main/trees/a and the data in /w/shared/testdata, the walk tries a,
    // trees and main, then finds it at /w. It stops at the root, which is its own parent and isn't
    // tried; the fallback path is returned without checking that it exists.
    for (fs::path up = folder; !up.empty() && up != up.parent_path(); up = up.parent_path()) {
        if (fs::is_directory(up / "shared" / "testdata")) return up / "shared" / "testdata" / relative;
    }
    return beside / relative;
}

}  // namespace sorvane::testing
