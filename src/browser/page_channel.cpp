/*
 * Routes each text message that a tab's page script sends to the code that acts on it, and sends
 * scripts the other way once a page has loaded. A message passes a prefix test, for most kinds a
 * test of the page's host, and then a parser that may reject it, and only after that does it touch
 * tabs, log or hooks. Opening a tab goes to the executor, so the main-thread caller does not wait
 * for it. The time of a tab's last hook opening lives in the shared tab record under the tabs
 * mutex.
 */
#include "browser/page_channel.h"

#include "browser/browser_log.h"
#include "browser/browser_url.h"
#include "browser/page_scrapes.h"
#include "browser/page_scripts.h"
#include "browser/script_eval.h"
#include "browser/site_origins.h"
#include "browser/tab_operations.h"
#include "core/app.h"

#include <fmt/format.h>

namespace sorvane::browser {

namespace {

// Call only after starts() has matched: substr throws out_of_range when the message is shorter
// than the prefix.
std::string_view after(std::string_view message, std::string_view prefix) { return message.substr(prefix.size()); }

bool starts(std::string_view message, std::string_view prefix) { return message.substr(0, prefix.size()) == prefix; }

// One tab per interval from one tab's hook; true when this one may open.
bool hook_may_open(BrowserState& state, uint64_t tab_id) {
    // The monotonic clock keeps the interval right when the system time is changed.
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            state.clock().monotonic().time_since_epoch()).count();
    // One lock covers both the test and the new time stamp, so two messages cannot both pass
    // within one interval.
    std::lock_guard lock(state.tabs().mutex);
    for (auto& tab : state.tabs().value.tabs) {
        if (tab.id != tab_id) continue;
        // A refused attempt leaves the stamp alone: after an opening at 5000 ms, 5999 is refused
        // and 6000 passes, however many came between.
        if (tab.last_hook_open_ms && now - *tab.last_hook_open_ms < kHookOpenInterval.count()) return false;
        tab.last_hook_open_ms = now;
        return true;
    }
    // A tab no longer in the list opens nothing.
    return false;
}

void open_from_hook(App& app, uint64_t tab_id, std::string_view payload) {
    const auto target = open_tab_target(payload);
    // The target is checked first, so a malformed message does not use up the tab's interval.
    if (!target || !hook_may_open(app.subsystem<BrowserState>(), tab_id)) return;
    write_browser_log(app.subsystem<BrowserState>(), fmt::format("tab={} hook open_new_tab url={}", tab_id, *target));
    // The task holds its own copy of the URL, since payload is only a view into the message; app
    // is held by reference and must outlive the task.
    app.executor().spawn([&app, url = *target] {
        try {
            open_new_tab(app, url, true);
        } catch (const std::exception& e) {
            write_browser_log(app.subsystem<BrowserState>(), std::string("open_new_tab from hook failed: ") + e.what(), LogKind::Error);
        }
    });
}

void pgc_message(App& app, uint64_t tab_id, std::string_view payload) {
    const auto message = parse_pgc_payload(payload);
    if (!message) return;
    BrowserState& state = app.subsystem<BrowserState>();
    write_browser_log(state, fmt::format("tab={} pgc message kind={} detail={}", tab_id, message->kind,
                                         debug_optional(message->detail)));
    // Without a registered hook the message is only logged.
    if (state.hooks().pgc_message) state.hooks().pgc_message(app, tab_id, message->kind, message->detail);
}

bool is_search_page(const SiteOrigins& sites, const std::string& url) {
    if (!is_geocaching_host(sites, url)) return false;
    auto parsed = parse_absolute_url(url);
    if (!parsed) return false;
    std::string path = parsed->path;
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The slash in the second test lets "/play/search/x" match but not "/play/searching".
    return path == "/play/search" || path.rfind("/play/search/", 0) == 0;
}

}  // namespace

void handle_page_message(App& app, uint64_t tab_id, const std::string& page_url, const std::string& message) {
    const SiteOrigins& sites = app.online().sites;
    if (starts(message, kPgcPrefix)) {
        if (is_project_gc_host(sites, page_url)) pgc_message(app, tab_id, after(message, kPgcPrefix));
    } else if (starts(message, kUserProfilePrefix)) {
        if (!is_geocaching_host(sites, page_url)) return;
        if (auto raw = parse_raw_profile(after(message, kUserProfilePrefix))) handle_profile(app, tab_id, *raw);
    } else if (starts(message, kOpenTabPrefix)) {
        // Links are hooked on pages of any site, so no host is tested here; hook_may_open sets the
        // limit instead.
        open_from_hook(app, tab_id, after(message, kOpenTabPrefix));
    } else if (starts(message, kPagePrefix)) {
        if (is_geocaching_host(sites, page_url)) handle_page_scan(app, tab_id, after(message, kPagePrefix));
    }
}

void inject_after_load(App& app, const std::string& label, const std::string& url) {
    const SiteOrigins& sites = app.online().sites;
    // Must come first: it defines window.__srvnScanPage, without which the rescan script returns
    // at once.
    eval_script_in_tab(app, label, page_scanner_script(sites));
    // On the two excluded sites the scan function returns before it reads anything, so a rescan
    // would achieve nothing.
    if (!is_project_gc_host(sites, url) && !is_labs_host(sites, url)) eval_script_in_tab(app, label, rescan_script());
    if (is_search_page(sites, url)) {
        const BrowserSettingsSnapshot s = app.subsystem<BrowserState>().settings_snapshot();
        if (!(s.profile_name_dismissed && s.profile_home_dismissed))
            eval_script_in_tab(app, label, profile_reader_script());
    }
}

}  // namespace sorvane::browser
