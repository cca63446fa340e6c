/*
 * Keeps the website views in memory and logs what is done to them, without a real window.
 * Operations on a view take mutex_, throw if the test listed their name in fail, and then look up
 * the label, so a refused operation changes nothing. Script calls with a callback also wait in
 * calls_ until take_calls() hands them to whoever answers them. Stacking is one list from bottom
 * to top, in which "main" stands for the interface's view.
 */
#include "fake_tab_views.h"

#include <algorithm>
#include <utility>

namespace sorvane::testing {

using browser::ViewError;
using browser::ViewRect;

void FakeTabViews::maybe_fail(const char* operation) {
    if (fail.count(operation)) throw ViewError(std::string(operation) + " refused");
}

// The reference points into views_, so the caller must hold mutex_ for as long as it uses it.
FakeTabViews::View& FakeTabViews::must(const std::string& label) {
    auto it = views_.find(label);
    if (it == views_.end()) throw ViewError("no view " + label);
    return it->second;
}

browser::WindowInnerSize FakeTabViews::main_inner_size() {
    maybe_fail("main_inner_size");
    return size;
}

void FakeTabViews::set_main_view_bounds(const ViewRect& rect) { main_bounds = rect; }
void FakeTabViews::set_main_view_auto_resize(bool on) { main_auto_resize = on; }

void FakeTabViews::add_view(const std::string& label, const std::string& url, const std::string&,
                            const ViewRect& rect, browser::TabViewHandlers handlers) {
    std::lock_guard lock(mutex_);
    maybe_fail("add_view");
    views_[label] = View{url, rect, std::move(handlers), {}};
    // "main" joins with the first view and stays at its place in the order when views are closed,
    // so later views are stacked relative to it.
    if (stack_.empty()) stack_.push_back("main");
    stack_.push_back(label);
}

bool FakeTabViews::has_view(const std::string& label) {
    std::lock_guard lock(mutex_);
    return views_.count(label) > 0;
}

void FakeTabViews::set_bounds(const std::string& label, const ViewRect& rect) {
    std::lock_guard lock(mutex_);
    maybe_fail("set_bounds");
    must(label).rect = rect;
}

void FakeTabViews::show(const std::string& label) {
    std::lock_guard lock(mutex_);
    maybe_fail("show");
    // Called for its exception alone: an unknown label must not get onto the stack.
    must(label);
    std::erase(stack_, label);
    stack_.push_back(label);
}

void FakeTabViews::hide(const std::string& label) {
    std::lock_guard lock(mutex_);
    must(label);
    std::erase(stack_, label);
    // The bottom lies beneath "main", which is what hides the view. From main, a, b, hiding b
    // gives b, main, a with a on top; hiding a as well gives a, b, main, and top_view() returns
    // "".
    stack_.insert(stack_.begin(), label);
}

void FakeTabViews::navigate(const std::string& label, const std::string& url) {
    std::lock_guard lock(mutex_);
    maybe_fail("navigate");
    auto& v = must(label);
    v.url = url;
    v.calls.push_back("navigate " + url);
}

void FakeTabViews::reload(const std::string& label) {
    std::lock_guard lock(mutex_);
    maybe_fail("reload");
    must(label).calls.push_back("reload");
}

void FakeTabViews::eval_script(const std::string& label, const std::string& script) {
    std::lock_guard lock(mutex_);
    maybe_fail("eval_script");
    must(label).calls.push_back("eval " + script);
}

void FakeTabViews::call_script(const std::string& label, const std::string& body, browser::ScriptWorld world,
                               std::function<void(browser::ScriptAnswer)> done) {
    std::lock_guard lock(mutex_);
    maybe_fail("call_script");
    must(label).calls.push_back("call " + body);
    // A call without a callback is only logged, as nobody waits for its answer.
    if (done) calls_.push_back({label, body, world, std::move(done)});
}

std::vector<FakeTabViews::Call> FakeTabViews::take_calls() {
    std::lock_guard lock(mutex_);
    // Empties the queue in the same locked step, so each call is handed out once. The caller runs
    // the callbacks after the lock is released.
    return std::exchange(calls_, {});
}

void FakeTabViews::close(const std::string& label) {
    std::lock_guard lock(mutex_);
    // An unknown label is ignored here. Calls of the closed view that still wait stay in the
    // queue.
    views_.erase(label);
    std::erase(stack_, label);
}

std::string FakeTabViews::top_view() {
    std::lock_guard lock(mutex_);
    if (stack_.empty() || stack_.back() == "main") return "";
    return stack_.back();
}

FakeTabViews::View FakeTabViews::view(const std::string& label) {
    std::lock_guard lock(mutex_);
    // Returns a copy, so its handlers can be called without the lock and even after the view is
    // closed.
    return must(label);
}

std::vector<std::string> FakeTabViews::labels() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [label, v] : views_) out.push_back(label);
    return out;
}

}  // namespace sorvane::testing
