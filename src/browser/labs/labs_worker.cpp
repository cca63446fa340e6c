// The worker of the Adventure Lab import: binds to its tab, finds the user's
// public id on the geocaching website, opens the Lab log list, waits for it to
// fill, picks the largest page size, reads every page and saves the finds.
#include "browser/browser_log.h"
#include "browser/bound_tab.h"
#include "browser/labs/labs_import.h"
#include "browser/labs/labs_page.h"
#include "browser/labs/labs_scripts.h"
#include "browser/script_eval.h"
#include "browser/site_origins.h"
#include "core/app.h"
#include "core/main_thread.h"
#include "core/user_error.h"
#include "util/ascii_text.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <mutex>
#include <regex>

namespace sorvane::browser::labs {

namespace {

using std::chrono::milliseconds;
using Steady = std::chrono::steady_clock;

// Counted from the construction of the Worker, not from the first look at the job slot. The other
// limits below are counted from the start of the step that uses them.
constexpr int64_t kBindingLimitMs = 20'000;
constexpr int64_t kLoginLimitMs = 300'000;
constexpr int64_t kLogListLimitMs = 180'000;
// Shared by wait_for_hydration and configure_page_size. Running out of it is no error in either:
// the run goes on with whatever the page shows by then.
constexpr int64_t kSettleLimitMs = 15'000;
constexpr uint64_t kMaxEvaluatedPages = 500;
// With the 500 ms pause before each new scrape this gives a slow page at least 6 s to replace the
// old one.
constexpr int kUnchangedPageRetries = 12;

// True only for the JSON value true: a missing key, null, 1 or the string "true" all count as
// false. The contains test has to come first, because reading an absent key from a const object is
// undefined in this JSON library.
bool flag(const Json& result, const char* key) {
    return result.is_object() && result.contains(key) && result[key] == Json(true);
}

// A non-negative whole number, else 0.
uint64_t whole(const Json& result, const char* key) {
    if (!result.is_object() || !result.contains(key)) return 0;
    const Json& v = result[key];
    // Unsigned values are taken first, so that one above the signed 64-bit range is not read as a
    // negative number. A value of -1, 3.0 or "3" falls through to 0.
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    if (v.is_number_integer() && v.get<int64_t>() >= 0) return static_cast<uint64_t>(v.get<int64_t>());
    return 0;
}

// A null, as the public id script answers when it finds no id, comes back as an empty string just
// like a missing key.
std::string text(const Json& result, const char* key) {
    if (!result.is_object() || !result.contains(key) || !result[key].is_string()) return {};
    return result[key].get<std::string>();
}

bool contains(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

// An id of the form 8-4-4-4-12 hexadecimal digits: the only text that goes
// from a page into the log list's address.
bool is_public_id(const std::string& id) {
    // Built once, on the first call, since compiling a regex costs far more than matching it. A
    // passing text holds nothing but hexadecimal digits and hyphens, which is why open_log_list
    // can append it to the address without escaping.
    static const std::regex pattern("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    return std::regex_match(id, pattern);
}

// One object serves one run. The steps hand their results on through tab_id_, pages_ and finds_,
// and end early by throwing: LabsRunCancelled for a cancelled or replaced run, UserError for a
// failure the user is told about.
class Worker {
public:
    Worker(App& app, const LabsRun& run)
        : app_(app), state_(app.subsystem<BrowserState>()), clock_(state_.clock()), run_(run), started_(clock_.monotonic()) {}

    // The order is fixed: the later steps need the tab from bind, the address needs the public id,
    // and the page size has to be set before scraping, because changing it regroups the pages. The
    // extra wait for rendering is skipped when the list already shows sections or its size menu.
    caches::LabsImportSummary run() {
        bind();
        const std::string public_id = find_public_id();
        const std::string target = open_log_list(public_id);
        const Json ready = wait_for_log_list(target);
        if (whole(ready, "sectionCount") == 0 && !flag(ready, "hasSelect")) wait_for_hydration();
        configure_page_size();
        scrape_pages();
        return save();
    }

private:
    // Pauses and checks; a set cancel flag ends the run, and so does the
    // shell taking its views away at the program's end (else the waits for a
    // sign-in would hold the exit for minutes).
    void check() {
        if (run_.cancel->load() || !state_.views()) throw LabsRunCancelled{};
    }
    // Looks at the cancel flag alone; views that have gone away are noticed by the next check,
    // which eval also makes before each script.
    void pause(int64_t ms) {
        if (!wait_cancellable(clock_, *run_.cancel, milliseconds(ms))) throw LabsRunCancelled{};
    }
    // These sleeps do not watch the cancel flag themselves, so the time is split and the flag is
    // read after each part. With 100 and 20 a cancel is noticed after 100 ms at the latest.
    void pause_twice(int64_t first, int64_t second) {
        clock_.sleep(milliseconds(first));
        check();
        clock_.sleep(milliseconds(second));
        check();
    }
    int64_t since(Steady::time_point start) {
        return std::chrono::duration_cast<milliseconds>(clock_.monotonic() - start).count();
    }
    void log(const std::string& line) { write_browser_log(state_, line); }
    void status(const char* stage, const caches::LabsImportSummary& counts = {}) {
        emit_labs_status(app_, true, stage, counts);
    }

    std::optional<TabSnapshot> snapshot() { return tab_snapshot(state_, tab_id_); }

    // Ready means three good readings in a row, about 120 ms apart, so that the short gap between
    // two redirects does not pass for a finished page. At the limit the last snapshot is returned
    // instead of an error, so callers must still judge the page by its content.
    TabSnapshot wait_for_tab_ready(int64_t limit_ms) {
        check();
        const auto start = clock_.monotonic();
        int ready_in_row = 0;
        while (true) {
            auto snap = snapshot();
            if (!snap) throw UserError(kImportTabClosed);
            const bool ready = !snap->loading && !snap->url.empty() && snap->url != "about:blank";
            // One bad reading starts the count again: ready, ready, loading, ready gives 1, 2, 0,
            // 1.
            ready_in_row = ready ? ready_in_row + 1 : 0;
            if (ready_in_row >= 3) return *snap;
            if (since(start) >= limit_ms) {
                if (snap->loading)
                    log(fmt::format("labs import wait_for_tab_ready timed out after {} ms (tab={} loading=true url={})",
                                    limit_ms, tab_id_, snap->url));
                return *snap;
            }
            pause_twice(100, 20);
        }
    }

    // A click may load a new document or just redraw the list; only the first needs waiting for.
    // Callers pause 2 s beforehand so that a load has begun by now. A closed tab is left for the
    // next eval to report.
    void wait_after_click() {
        auto snap = snapshot();
        if (snap && snap->loading) wait_for_tab_ready(20'000);
    }

    // A page script's answer; a tab that went away ends the run with its own text.
    Json eval(const char* script, int64_t timeout_ms) {
        check();
        // The label is looked up afresh for each script, and an absent snapshot means the tab has
        // been closed.
        auto snap = snapshot();
        if (!snap) throw UserError(kImportTabClosed);
        try {
            return eval_in_tab(app_, snap->label, script, timeout_ms);
        } catch (const UserError&) {
            // A tab closed while the script ran also shows up as a failed evaluation, so the tab
            // is looked up again to give the user the real cause.
            if (!snapshot()) throw UserError(kImportTabClosed);
            throw;
        }
    }
    // As eval, where a failed evaluation counts as an empty answer.
    Json eval_or_empty(const char* script, int64_t timeout_ms, const char* failure_line = nullptr) {
        try {
            return eval(script, timeout_ms);
        } catch (const UserError& e) {
            // Swallowing this one would leave the polling loops asking a closed tab until their
            // time limit.
            if (std::string_view(e.what()) == kImportTabClosed) throw;
            // The line is a format string chosen at run time; its two placeholders take the tab id
            // and then the error text.
            if (failure_line) log(fmt::format(fmt::runtime(failure_line), tab_id_, e.what()));
            // Read through flag, whole and text, an empty object gives false, 0 and an empty
            // string, so callers treat it as a page that is not ready.
            return Json::object();
        }
    }

    // A. The job's tab, once the start or the browser's first tab bound it.
    void bind() {
        while (true) {
            {
                auto& slot = state_.labs_job();
                // Held only for this block: the lock must be free during the pause below, or the
                // side that stores the tab id could not get in.
                std::lock_guard lock(slot.mutex);
                // An emptied slot or another run id means the job no longer belongs to this run,
                // so it ends as cancelled and not as an error.
                if (!slot.value || slot.value->run_id != run_.run_id) throw LabsRunCancelled{};
                if (slot.value->tab_id) {
                    tab_id_ = *slot.value->tab_id;
                    break;
                }
            }
            if (since(started_) > kBindingLimitMs) throw UserError(kLabsTabNotBound);
            pause_twice(100, 20);
        }
        log(fmt::format("labs import worker bound to tab={}", tab_id_));
    }

    // B. The signed-in user's public id: on the start page, else on the search page.
    std::string find_public_id() {
        const SiteOrigins& sites = app_.online().sites;
        const std::string domain = geocaching_domain(sites);
        // The deadline is tested only after an attempt, so the page is asked at least once. The
        // long limit covers a user who has to sign in by hand.
        const auto deadline = clock_.monotonic() + milliseconds(kLoginLimitMs);
        bool tried_search = false, waiting_reported = false;
        while (true) {
            const TabSnapshot snap = wait_for_tab_ready(30'000);
            pause(2000);
            Json result;
            try {
                result = eval(kLabsPublicIdScript, 12'000);
            } catch (const UserError& e) {
                if (std::string_view(e.what()) == kImportTabClosed) throw;
                log(fmt::format("labs publicGuid eval retry after error: {}", e.what()));
                // Past the deadline the evaluation's own error is passed on, which says more than
                // the general time-out text further down.
                if (clock_.monotonic() >= deadline) throw;
                pause(1500);
                continue;
            }
            const std::string id(trim_white_space(text(result, "publicGuid")));
            // An id of the wrong form is treated like a missing one, and the loop goes on looking.
            if (!id.empty() && is_public_id(id)) return id;
            const bool signin = flag(result, "isSignin");
            // Read again because the tab may have moved on during the pause and the script; if it
            // has just gone, the older snapshot serves until the next pass reports it.
            const std::string here = ascii_lower(snapshot().value_or(snap).url);
            // The detour is made only from a page of the geocaching domain that is neither a
            // sign-in page nor the search page itself, so it cannot pull the tab away from a
            // sign-in in progress.
            if (!signin && !tried_search && contains(here, domain) && !contains(here, "/play/search")) {
                pause_twice(100, 50);
                log("labs import: publicGuid not on start page, trying /play/search");
                navigate_bound_tab(app_, tab_id_, sites.geocaching + "/play/search");
                tried_search = true;
                continue;
            }
            if (!waiting_reported) status("waiting_login");
            if (clock_.monotonic() >= deadline)
                throw UserError(fmt::format("Zeitüberschreitung beim Warten auf die {}-Anmeldung (publicGuid nicht gefunden).",
                                            domain));
            pause(1500);
            waiting_reported = true;
            // After a sign-in the search page is tried once more.
            tried_search = tried_search && !signin;
        }
    }

    // C. The user's log list on the Adventure Lab website.
    std::string open_log_list(const std::string& public_id) {
        log(fmt::format("labs import extracted publicGuid={}", log_account_id(public_id)));
        pause_twice(100, 50);
        const std::string target = app_.online().sites.labs + "/logs/index/" + public_id;
        status("loading_labs");
        log(fmt::format("labs import navigating to {}/logs/index/{}", app_.online().sites.labs,
                        log_account_id(public_id)));
        navigate_bound_tab(app_, tab_id_, target);
        return target;
    }

    // D. Until the tab shows the log list (the user may have to sign in there).
    Json wait_for_log_list(const std::string& target) {
        // The page must report an address under this host's /logs/ path. The address comes from
        // the script's answer and not from the tab record, so a failed evaluation, with its empty
        // href, simply means another round.
        const std::string host = labs_host(app_.online().sites);
        const auto deadline = clock_.monotonic() + milliseconds(kLogListLimitMs);
        bool retried = false, waiting_reported = false;
        while (true) {
            const TabSnapshot snap = wait_for_tab_ready(15'000);
            pause(2000);
            const Json result = eval_or_empty(kLabsReadyScript, 12'000, "labs import Step 2 eval error on tab={}: {}");
            const bool signin = flag(result, "isSignin");
            const std::string href = ascii_lower(text(result, "href"));
            if (!signin && contains(href, host + "/logs/")) return result;
            log(fmt::format("labs import Step 2 not ready yet: tab={} is_signin={} href='{}' sections={} has_select={}",
                            tab_id_, signin, href, whole(result, "sectionCount"), flag(result, "hasSelect")));
            // Meant for a tab that ended up on some other site. Pages with /account/ or oauth in
            // their address count as a sign-in still under way and are left alone, as is an
            // unknown address.
            if (!signin && !retried && !href.empty() && !contains(href, host) && !contains(href, "/account/") &&
                !contains(href, "oauth")) {
                // Set before the attempt, so the navigation is tried once per run even if the view
                // turns out to be missing.
                retried = true;
                if (retry_through_page(snap.label, target)) {
                    pause(1500);
                    continue;
                }
            }
            if (!waiting_reported) status("waiting_login");
            if (clock_.monotonic() >= deadline) throw UserError(kLabsListNotLoaded);
            pause(1500);
            waiting_reported = true;
        }
    }

    // Some sign-in flows drop the way back: the page itself goes to the list.
    bool retry_through_page(const std::string& label, const std::string& target) {
        // Whether the view exists is asked on the main thread, as is the script's start. A false
        // answer sends the caller on to its normal waiting.
        TabViews* views = state_.views();
        if (!views || !on_main_thread(app_.host(), [&] { return views->has_view(label); })) return false;
        const std::string script = location_assign_script(target);
        log(fmt::format("labs import Step 2 retrying navigation via window.location.assign({})",
                        to_json_text(Json(target))));
        // No result is awaited from the page; the next round of wait_for_log_list sees whether the
        // tab arrived.
        on_main_thread(app_.host(), [&] { eval_script_in_tab(app_, label, script); });
        return true;
    }

    // E. A list that renders itself after loading: until it shows something,
    // or stays quiet without a spinner for 5 s.
    void wait_for_hydration() {
        const auto start = clock_.monotonic();
        // The moment since which no spinner has been seen. With no sections and no spinner from
        // the first look at 0.6 s, the step ends at the first look 5 s later or more, at roughly 6
        // s; a spinner at 3 s would start the count over.
        std::optional<Steady::time_point> quiet;
        while (since(start) / 1000 < kSettleLimitMs / 1000) {
            pause(600);
            const Json result = eval_or_empty(kLabsReadyScript, 10'000);
            const uint64_t sections = whole(result, "sectionCount");
            if (sections > 0 || flag(result, "hasSelect")) {
                log(fmt::format("labs import Step 2 SPA hydrated after {} ms: sections={} has_select={}",
                                since(start), sections, flag(result, "hasSelect")));
                return;
            }
            if (flag(result, "hasSpinner")) {
                quiet.reset();
            } else if (!quiet) {
                quiet = clock_.monotonic();
            } else if (since(*quiet) / 1000 >= 5) {
                log("labs import Step 2 SPA settled with 0 sections (no spinner)");
                return;
            }
        }
    }

    // F. The largest page size of the list's menu, and the wait until the
    // longer page has rendered.
    void configure_page_size() {
        status("configuring_page_size");
        const Json opened = eval(kLabsPageSizeOpenScript, 10'000);
        const bool found = flag(opened, "found");
        // The count and size from before the choice are what the rendering wait below compares
        // against.
        const uint64_t before = whole(opened, "sectionCount");
        const uint64_t current = whole(opened, "currentValue");
        const bool has_next = flag(opened, "hasNextButton");
        log(fmt::format("labs import #logs-per-page-select found={} before_sections={} before_size={} has_next={}", found,
                        before, current, has_next));
        // Without the menu the list keeps its page size and is scraped as it is.
        if (!found) return;
        pause(1000);
        const Json picked = eval(kLabsPageSizePickScript, 10'000);
        const bool clicked = flag(picked, "clicked");
        const uint64_t target = whole(picked, "maxValue");
        log(fmt::format("labs import selected max page size: {}", target));
        pause(2000);
        wait_after_click();
        // When the largest size is already set, say 100 against 100, the list will not grow and
        // there is nothing to wait for.
        if (!clicked || target <= current) return;

        const auto start = clock_.monotonic();
        bool previous_settled = false;
        uint64_t previous_count = 0;
        while (since(start) / 1000 < kSettleLimitMs / 1000) {
            check();
            const Json result = eval_or_empty(kLabsPageSizeCheckScript, 10'000);
            const uint64_t n = whole(result, "sectionCount");
            const bool spinner = flag(result, "hasSpinner");
            // With more pages to come the list must grow: from 10 sections and a target of 100, a
            // count of 10 is unsettled and 37 is settled once the spinner is gone. Without a next
            // button all entries may already be showing, so 1.2 s without a spinner is enough even
            // if the count stays the same.
            const bool settled = (has_next || spinner) ? (!spinner && (n >= target || n > before))
                                                       : (n > before || n >= target || since(start) >= 1200);
            // One settled reading could catch the list half drawn, so two in a row must agree:
            // counts of 37, 80, 100, 100 end the wait at the second 100.
            if (settled && previous_settled && n == previous_count) {
                log(fmt::format("labs import page size rendered: {} -> {} sections (target={})", before, n, target));
                return;
            }
            previous_settled = settled;
            previous_count = n;
            pause(450);
        }
    }

    LabsPage scrape_once() { return parse_labs_page(eval(kLabsScrapeScript, 15'000)); }

    // G. Every page to the end of the list: no next button, an empty page,
    // a page that did not change, a wrap back to the first page, or the cap.
    void scrape_pages() {
        // Counts each page looked at, including one that ends the loop; pages_ counts only those
        // whose finds were taken.
        uint64_t evaluated = 0;
        std::optional<std::string> previous_signature, first_key;
        while (true) {
            check();
            LabsPage page = scrape_once();
            ++evaluated;
            // After a click the old rows, or none, may still be showing, so the scrape is repeated
            // until something new appears. The first page has no predecessor and is taken as it
            // comes.
            if (previous_signature) {
                for (int i = 0; i < kUnchangedPageRetries &&
                                (page.sections.empty() || page_signature(page) == *previous_signature);
                     ++i) {
                    pause(500);
                    page = scrape_once();
                }
            }
            if (page.sections.empty()) {
                log(fmt::format("labs import page {} has 0 sections; stopping", evaluated));
                return;
            }
            const std::string key = section_key(page.sections.front());
            const std::string signature = page_signature(page);
            // Tested before the signature, so a first page that stays unchanged after the click is
            // logged as a wrap.
            if (first_key && *first_key == key) {
                log(fmt::format("labs import wrapped back to initial section on page {}; stopping cleanly", evaluated));
                return;
            }
            if (previous_signature && *previous_signature == signature) {
                log(fmt::format("labs import page {} identical to previous page; stopping cleanly", evaluated));
                return;
            }
            if (!first_key) first_key = key;
            previous_signature = signature;

            // Reached only after the checks above, so a repeated page adds no finds a second time.
            append_finds(page, finds_);
            ++pages_;
            log(fmt::format("labs import page {}: {} sections, {} stages (total={})", pages_, page.sections.size(),
                            stage_count(page), finds_.size()));
            status("scraping", progress());

            pause(2000);
            const Json next = eval(kLabsNextPageScript, 10'000);
            log(fmt::format("labs import next button click: {}", to_json_text(next)));
            if (!flag(next, "clicked")) return;
            pause(2000);
            wait_after_click();
            // Tested after the click, so page 501 may be opened but is not read. The cap ends the
            // scraping normally, and the finds so far are saved.
            if (evaluated >= kMaxEvaluatedPages) return;
        }
    }

    caches::LabsImportSummary progress() const {
        caches::LabsImportSummary counts;
        counts.pages = pages_;
        counts.scraped = finds_.size();
        return counts;
    }

    // H. All finds in one step, into the collection the run was started for.
    caches::LabsImportSummary save() {
        status("saving", progress());
        // Held through both the comparison and the save, so that the active collection cannot be
        // switched between them.
        auto guard = app_.state().lock();
        if (guard->connection && guard->config.active_db != run_.collection)
            throw UserError(kLabsCollectionSwitched);
        return caches::save_lab_finds(guard->connection.get(), finds_, pages_);
    }

    App& app_;
    BrowserState& state_;
    // Must stay declared before started_: members are initialised in this order, and started_
    // reads the clock.
    browser::Clock& clock_;
    // Only a reference: the caller's run has to outlive the Worker.
    const LabsRun& run_;
    const Steady::time_point started_;
    uint64_t tab_id_ = 0;
    uint64_t pages_ = 0;
    // Kept in memory until save, so a run that is cancelled or fails while scraping writes none of
    // its finds.
    std::vector<caches::LabFind> finds_;
};

}  // namespace

// A new Worker for each call keeps tab, page count and finds of one run out of the next. Its
// exceptions pass to the caller.
caches::LabsImportSummary labs_import_worker(App& app, const LabsRun& run) { return Worker(app, run).run(); }

}  // namespace sorvane::browser::labs
