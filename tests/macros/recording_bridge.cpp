/*
 * Each operation builds one text line from its name and arguments, hands it to record, and then
 * gives a fixed answer. The lines gather in calls, so a test can compare both the order and the
 * arguments of what a script did. Operations that pass a url, selector or code as the probe can be
 * made to fail by the script itself, with no setup in the test.
 */
#include "recording_bridge.h"

#include "core/user_error.h"

#include <fmt/format.h>

namespace sorvane::testing {

// The line is stored before the probe is looked at, so a failing call still appears in calls.
// Probe "fail:no tab" throws UserError("no tab"), 5 being the length of "fail:". The default empty
// probe lets the call succeed.
void RecordingBridge::record(std::string line, const std::string& probe) {
    calls.push_back(std::move(line));
    if (probe.starts_with("fail:")) throw UserError(probe.substr(5));
}

// The comma operator runs record first, so a throw leaves before the id is given. Ids 3 and 4 are
// the ones tabs() lists.
uint64_t RecordingBridge::open(const std::string& url) { return record("open " + url, url), 3; }
uint64_t RecordingBridge::new_tab(const std::string& url) { return record("new_tab " + url, url), 4; }
void RecordingBridge::show() { record("show"); }
std::string RecordingBridge::url() { return record("url"), "https://fake.test/page"; }
std::string RecordingBridge::title() { return record("title"), "Fake page"; }
std::vector<BridgeTab> RecordingBridge::tabs() {
    record("tabs");
    return {{3, "https://fake.test/a", "A", false, ""}, {4, "https://fake.test/GC12AB", "B", true, "GC12AB"}};
}
void RecordingBridge::select_tab(uint64_t id) { record(fmt::format("select_tab {}", id)); }
void RecordingBridge::close_tab(uint64_t id) { record(fmt::format("close_tab {}", id)); }
void RecordingBridge::reload() { record("reload"); }
void RecordingBridge::back() { record("back"); }
void RecordingBridge::forward() { record("forward"); }
void RecordingBridge::send_to_project_gc(const std::vector<std::string>& codes, const std::optional<std::string>& name) {
    // Codes GC1 and GC2 with name X give "[GC1|GC2] 'X'"; the quotes keep a name "default" apart
    // from no name.
    record(fmt::format("send_to_project_gc [{}] {}", fmt::join(codes, "|"), name ? "'" + *name + "'" : "default"));
}
bool RecordingBridge::wait_load(uint64_t timeout_ms) { return record(fmt::format("wait_load {}", timeout_ms)), true; }
bool RecordingBridge::wait_selector(const std::string& selector, uint64_t timeout_ms) {
    return record(fmt::format("wait_selector {} {}", selector, timeout_ms), selector), true;
}
std::string RecordingBridge::text(const std::optional<std::string>& selector) {
    record("text " + selector.value_or("<none>"), selector.value_or(""));
    return "text of " + selector.value_or("body");
}
std::vector<std::string> RecordingBridge::texts(const std::string& selector) {
    return record("texts " + selector, selector), std::vector<std::string>{"one", "", "three"};
}
std::string RecordingBridge::html(const std::optional<std::string>& selector) {
    record("html " + selector.value_or("<none>"), selector.value_or(""));
    return "<p>" + selector.value_or("document") + "</p>";
}
std::string RecordingBridge::attr(const std::string& selector, const std::string& name) {
    return record("attr " + selector + " " + name, selector), "value of " + name;
}
bool RecordingBridge::click(const std::string& selector) { return record("click " + selector, selector), true; }
bool RecordingBridge::fill(const std::string& selector, const std::string& value) {
    // Only the selector is the probe: a value "fail:x" is just recorded.
    return record("fill " + selector + " " + value, selector), false;
}
Json RecordingBridge::eval(const std::string& code) {
    // A "fail:" code throws here and never reaches the JSON parser.
    record("eval " + code, code);
    return parse_json_strict(code);
}

}  // namespace sorvane::testing
