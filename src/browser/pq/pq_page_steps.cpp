// The worker's way to the list of downloadable pocket queries: the tab's
// binding, the page settled and ready (waiting for the sign-in), the
// "ready for download" tab clicked, its panel waited for, its links read.
#include "browser/bound_tab.h"
#include "browser/browser_log.h"
#include "browser/browser_state.h"
#include "browser/pq/pq_run.h"
#include "browser/pq/pq_scripts.h"
#include "browser/pq/pq_status.h"
#include "browser/pq/pq_worker.h"
#include "browser/script_eval.h"
#include "browser/site_origins.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "core/user_error.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <mutex>

namespace sorvane::browser::pq {

namespace {

using Clock = browser::Clock;

int64_t ms_since(Clock& clock, std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<milliseconds>(clock.monotonic() - since).count();
}

// A missing key or a value of another type reads as false, so the empty object a failing script
// answers with means "nothing seen yet".
bool flag(const Json& value, const char* key) {
    if (!value.is_object()) return false;
    const auto it = value.find(key);
    return it != value.end() && it->is_boolean() && it->get<bool>();
}

std::string text_of(const Json& value, const char* key) {
    if (!value.is_object()) return {};
    const auto it = value.find(key);
    return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// No value means the answer held no usable count, which stays distinct from a count of 0; a
// negative number counts as no value too.
std::optional<uint64_t> count_of(const Json& value, const char* key) {
    if (!value.is_object()) return std::nullopt;
    const auto it = value.find(key);
    if (it == value.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<uint64_t>();
    const int64_t n = it->get<int64_t>();
    return n < 0 ? std::nullopt : std::optional<uint64_t>(static_cast<uint64_t>(n));
}

const char* yes_no(bool b) { return b ? "true" : "false"; }

// Step 1: waits until the run's job is bound to a tab.
uint64_t wait_for_binding(const PqRun& run) {
    const auto started = run.clock().monotonic();
    for (;;) {
        {
            // The lock ends with this block, before the pauses: start_pq_import needs the same
            // mutex to enter the tab id.
            auto& slot = run.browser().pq_job();
            std::lock_guard lock(slot.mutex);
            // An empty slot means the run was cancelled, another id that a newer run took its
            // place. Either way this one ends without waiting for its flag.
            if (!slot.value || slot.value->run_id != run.run_id) throw PqCancelled{};
            if (slot.value->tab_id) return *slot.value->tab_id;
        }
        if (run.clock().monotonic() - started > run.pacing.bind_limit)
            throw UserError("Browser-Tab konnte nicht initialisiert werden.");
        run.pause(run.pacing.poll_a);
        run.pause(run.pacing.poll_b);
    }
}

// A tab that no longer exists ends the run with an error; there is no retry.
TabSnapshot look_at_tab(const PqRun& run, uint64_t tab_id) {
    auto look = tab_snapshot(run.browser(), tab_id);
    if (!look) throw UserError(kImportTabClosed);
    return *look;
}

// Step 2a: three settled looks in a row, or the time limit.
TabSnapshot wait_until_settled(const PqRun& run, uint64_t tab_id) {
    const auto started = run.clock().monotonic();
    int settled = 0;
    for (;;) {
        run.check_cancel();
        TabSnapshot look = look_at_tab(run, tab_id);
        // An empty address or about:blank counts as unsettled even when nothing is loading, so a
        // tab that has not begun its navigation is not taken for the finished page.
        const bool now_settled = !look.loading && !look.url.empty() && look.url != "about:blank";
        // One unsettled look starts the count again: settled, settled, loading, settled gives 1,
        // not 3.
        settled = now_settled ? settled + 1 : 0;
        // At the time limit the look is returned as it is, perhaps still loading; the caller finds
        // out from the page's own state.
        if (settled >= 3 || run.clock().monotonic() - started > run.pacing.settle_limit) return look;
        run.pause(run.pacing.poll_a);
        run.pause(run.pacing.poll_b);
    }
}

// Step 2: until the page shows the pocket-query controls.
std::string reach_ready_page(const PqRun& run, uint64_t tab_id) {
    const auto& sites = run.app.online().sites;
    const std::string domain = lower_case_full(geocaching_domain(sites));
    // Set once for the whole wait: neither a navigation nor a failed script extends it.
    const auto login_deadline = run.clock().monotonic() + run.pacing.login_limit;
    bool navigated = false, waiting_reported = false;
    for (;;) {
        const TabSnapshot look = wait_until_settled(run, tab_id);
        run.pause(run.pacing.before_state_check);
        Json state;
        try {
            state = eval_in_tab(run.app, look.label, pq_page_state_script(), kPageStateTimeoutMs);
        } catch (const UserError& e) {
            // A script can fail while the page is being replaced, so the error is only logged and
            // the page is looked at again. After the deadline the script's own error ends the run
            // instead.
            run.log(fmt::format("pq import Step 1 eval retry after error: {}", e.what()));
            if (run.clock().monotonic() > login_deadline) throw;
            run.pause(run.pacing.between_state_checks);
            continue;
        }
        const bool signin = flag(state, "isSignin");
        const std::string href = text_of(state, "href");
        // A sign-in page is not accepted even when it holds the controls.
        if (!signin && (flag(state, "hasTabBtn") || flag(state, "hasTable"))) {
            run.log(fmt::format("pq import pocket page ready: href='{}' has_tab_btn={} has_table={}", href,
                                yes_no(flag(state, "hasTabBtn")), yes_no(flag(state, "hasTable"))));
            return look.label;
        }
        const std::string lower_href = lower_case_full(href);
        // Signed in, but elsewhere on the site: the worker goes to the list itself. The navigated
        // flag keeps it from doing so on every pass while the new page is still on its way.
        if (!signin && !navigated && !domain.empty() && lower_href.find(domain) != std::string::npos &&
            lower_href.find("/pocket") == std::string::npos) {
            run.log("pq import: logged in off /pocket/, navigating to /pocket/");
            run.pause(run.pacing.poll_a);
            run.pause(run.pacing.before_navigation);
            navigate_bound_tab(run.app, tab_id, pocket_query_page(sites));
            navigated = true;
            continue;
        }
        // Sent once per run, however many passes the wait takes.
        if (!waiting_reported) {
            emit_pq_stage(run.app, "waiting_login");
            waiting_reported = true;
        }
        if (run.clock().monotonic() > login_deadline)
            throw UserError("Zeitüberschreitung beim Warten auf die Pocket-Queries-Seite (Anmeldung erforderlich).");
        run.pause(run.pacing.between_state_checks);
        // Seeing the sign-in page clears the flag, because signing in may lead to some other page
        // of the site, from which one more navigation is then allowed.
        navigated = navigated && !signin;
    }
}

// Step 4: the panel with its table and links, or settled without, or the time limit.
void wait_for_panel(const PqRun& run, const std::string& label) {
    Clock& clock = run.clock();
    const auto started = clock.monotonic();
    bool settling = false;
    auto settle_since = started;
    // Whole seconds are compared: 24999 ms still gives 24 and goes on, 25000 ms ends the loop.
    while (ms_since(clock, started) / 1000 <= 24) {
        run.pause(run.pacing.panel_poll);
        Json panel = Json::object();
        try {
            panel = eval_in_tab(run.app, label, pq_panel_state_script(), kPanelStateTimeoutMs);
        } catch (const UserError&) {
            // An answer without any key.
        }
        const bool visible = flag(panel, "divVisible"), table = flag(panel, "hasTable");
        const bool spinner = flag(panel, "hasSpinner");
        const auto links = count_of(panel, "linkCount");
        if (visible && table && !spinner && links && *links > 0) {
            run.log(fmt::format("pq import downloadable table ready after {} ms: links={}", ms_since(clock, started),
                                *links));
            return;
        }
        // A hidden panel or a spinner voids the quiet time gathered so far; it is measured afresh
        // from the next calm look.
        if (!visible || spinner) {
            settling = false;
            continue;
        }
        // The start is set only when a calm stretch begins; setting it on each pass would keep the
        // elapsed time near zero.
        if (!settling) settle_since = clock.monotonic();
        settling = true;
        // Both sides are cut to whole seconds, so a settle time of 0 returns at the first calm
        // look.
        if (ms_since(clock, settle_since) / 1000 >= run.pacing.panel_settle.count() / 1000) {
            run.log(fmt::format("pq import downloadable panel settled (has_table={} links={})", yes_no(table),
                                links ? std::to_string(*links) : std::string("none")));
            // A settled panel without links is no error, nor is running out of time: the links are
            // read in both cases, and an empty list becomes a warning in run_worker.
            return;
        }
    }
}

}  // namespace

// Hands back the tab id and label as well, since the downloads go through the same tab. The
// binding has to come first: the label is read from the bound tab's record.
std::vector<PqLink> reach_pocket_query_links(const PqRun& run, uint64_t& tab_id, std::string& label) {
    tab_id = wait_for_binding(run);
    run.log(fmt::format("pq import worker bound to tab={}", tab_id));
    label = reach_ready_page(run, tab_id);

    emit_pq_stage(run.app, "opening_tab");
    // The answer is only logged. If the page has no such tab button, the wait below still runs and
    // the links are looked for anyway.
    const Json clicked = eval_in_tab(run.app, label, pq_tab_click_script(), kTabClickTimeoutMs);
    run.log(fmt::format("pq import clicked #DownloadablePQs-tab: {}", to_json_text(clicked)));

    wait_for_panel(run, label);
    run.pause(run.pacing.before_links);
    return read_pq_links(eval_in_tab(run.app, label, pq_links_script(), kLinksTimeoutMs));
}

}  // namespace sorvane::browser::pq
