/*
 * Drives one import job at a time through a browser tab. Page loads, script messages and a delayed
 * step task each look at the job's phase under the job lock, move it on and choose the next
 * script. What they decide is collected in Effects and carried out after the lock is released,
 * which keeps logging, events and scripts outside it. The run id tells a late task or a failed
 * start whether the slot still holds its own job. Where both locks are needed, the job lock is
 * taken before the tabs lock.
 */
#include "browser/pgc/pgc_import.h"

#include "browser/browser_log.h"
#include "browser/browser_url.h"
#include "browser/page_messages.h"
#include "browser/pgc/pgc_codes.h"
#include "browser/pgc/pgc_scripts.h"
#include "browser/script_eval.h"
#include "browser/site_origins.h"
#include "browser/tab_operations.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "core/error_log.h"
#include "core/main_thread.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

namespace sorvane::browser {

namespace {

// Grows by one with each start that gets as far as creating a job, so two jobs of one program run
// don't share an id.
std::atomic<uint64_t> next_run_id{1};

using JobLock = std::unique_lock<std::mutex>;

// What a step decided under the job lock, done once the lock is released:
// log lines, statuses, the script for the job's tab, a step task to start.
struct Effects {
    std::vector<std::string> log_lines;
    struct Status {
        Json payload;
        std::optional<std::string> error;
    };
    std::vector<Status> statuses;
    std::optional<std::string> script;
    std::optional<std::pair<uint64_t, uint64_t>> schedule;  // run id, batch index

    // Builds the payload at once, as a snapshot: later changes to the job under the same lock
    // don't alter what is sent.
    void status(bool active, const std::string& stage, const PgcImportJob& job,
                const std::optional<std::string>& error = std::nullopt) {
        statuses.push_back({pgc_status(active, stage, job, error), error});
    }
};

// The error text is logged first, so it is kept even when the window can't be reached. A failed
// emit is swallowed, because the import can go on without its progress display.
void send_status(App& app, const Effects::Status& s) {
    if (s.error) write_error_log(kPgcErrorCategory, *s.error);
    try {
        app.host().emit_to("main", kPgcStatusEvent, s.payload);
    } catch (...) {
    }
}

// Takes the job out of the slot and reports its end.
void finish(std::optional<PgcImportJob>& slot, Effects& fx, const std::string& stage,
            const std::optional<std::string>& error = std::nullopt) {
    // Moved out before the reset because the payload is still built from the job. After this call
    // a reference into the slot, such as the handlers' `job`, must not be used.
    const PgcImportJob ended = std::move(*slot);
    slot.reset();
    fx.status(false, stage, ended, error);
}

// The path is lower-cased and compared as a prefix, so "/User/VirtualGPS" matches and so does a
// longer path below it. A URL that can't be parsed counts as another page.
bool is_vgps_page(const SiteOrigins& sites, const std::string& url) {
    if (!is_project_gc_host(sites, url)) return false;
    const auto parsed = parse_absolute_url(url);
    if (!parsed) return false;
    std::string path = parsed->path;
    // The cast is needed because tolower is undefined for negative char values other than EOF,
    // which bytes above 127 can be.
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path.rfind("/user/virtualgps", 0) == 0;
}

// at() throws for an index past the last piece, so callers compare the index with the piece count
// first.
std::string add_script(App& app, const PgcImportJob& job, uint64_t index) {
    return pgc_chunk_script(app.online().sites, index, pgc_codes_text(job.chunks.at(index)));
}

// Moves the job to the add step of piece `index`.
void start_adding(App& app, PgcImportJob& job, uint64_t index, Effects& fx) {
    // Set before the status is built, which reads it: with index 2 the status shows batch 3 and
    // counts pieces 0 and 1 as imported.
    job.batch_index = index;
    job.phase = PgcPhase::AddingBatch;
    fx.status(true, "adding", job);
    fx.script = add_script(app, job, index);
}

// Runs again when the list page finishes loading in this phase, since the new document has lost
// the earlier script. It queues no status: the end is reported when the script's message arrives.
void open_build_gpx(App& app, PgcImportJob& job, Effects& fx) {
    job.phase = PgcPhase::OpeningBuildGpx;
    fx.script = pgc_build_gpx_script(app.online().sites);
}

// The job's tab was left for another page after its last piece was submitted:
// the list may lack codes and no GPX build was started.
void finish_off_list_page(std::optional<PgcImportJob>& slot, Effects& fx) {
    finish(slot, fx, "error", std::string(kPgcLeftListPage));
}

// On the calling thread (the main thread), with the job lock released.
void apply_on_main(App& app, uint64_t tab_id, const std::string& label, Effects& fx) {
    BrowserState& state = app.subsystem<BrowserState>();
    for (const auto& line : fx.log_lines) write_browser_log(state, line);
    for (const auto& s : fx.statuses) send_status(app, s);
    // A failed hand-over is only logged. The job keeps its phase and waits for another page load,
    // a message or a cancel.
    if (fx.script) {
        if (auto failure = eval_script_in_tab(app, label, *fx.script))
            write_browser_log(state, fmt::format("tab={} pgc eval error: {}", tab_id, *failure), LogKind::Error);
    }
    // This only starts a task on the blocking pool, so the main thread doesn't sit through the
    // step delay.
    if (fx.schedule) schedule_pgc_next_step(app, fx.schedule->first, fx.schedule->second);
}

// Returns a copy, so label and URL can be used after the lock is gone. The real tab may have
// changed or closed by then.
std::optional<BrowserTab> find_tab(BrowserState& state, uint64_t id) {
    std::lock_guard lock(state.tabs().mutex);
    for (const auto& tab : state.tabs().value.tabs)
        if (tab.id == id) return tab;
    return std::nullopt;
}

// A start that failed after it had reported "opening": its job leaves the
// slot (a newer start's job stays) and the interface learns of the end.
void fail_start(App& app, uint64_t run_id, const std::string& text) {
    auto& g = app.subsystem<BrowserState>().pgc_job();
    std::optional<PgcImportJob> ended;
    {
        std::lock_guard lock(g.mutex);
        if (g.value && g.value->run_id == run_id) ended = std::exchange(g.value, std::nullopt);
    }
    if (ended) emit_pgc_status(app, false, "error", *ended, text);
}

// Binds the start's own job to the tab it opened. A newer start's job that
// the opening bound to this tab is freed for its own tab.
void bind_started_job(App& app, uint64_t run_id, uint64_t tab_id) {
    BrowserState& state = app.subsystem<BrowserState>();
    bool rebound = false;
    {
        std::lock_guard lock(state.pgc_job().mutex);
        auto& job = state.pgc_job().value;
        if (job && job->run_id == run_id) {
            // Stays false when the opening has already bound the job to this tab: page loads could
            // then reach the job without help, and the replay below is skipped.
            rebound = job->tab_id != tab_id;
            job->tab_id = tab_id;
        } else if (job && job->tab_id == tab_id) {
            job->tab_id.reset();
        }
    }
    if (!rebound) return;
    write_browser_log(state, fmt::format("bound PGC import job run={} to tab={}", run_id, tab_id));
    // Its first page may have finished loading before the job knew the tab.
    const auto tab = find_tab(state, tab_id);
    // A tab that is still loading needs no replay, because its finished load will find the job
    // bound.
    if (tab && !tab->loading)
        on_main_thread(app.host(), [&] { handle_pgc_page_load(app, tab_id, tab->label, tab->url, false); });
}

}  // namespace

const char* default_pgc_error() { return "Project-GC-Import fehlgeschlagen."; }

// The switch has no default, so a compiler can warn about a phase added without a name. "Unknown"
// is left for values outside the enum.
const char* pgc_phase_name(PgcPhase phase) {
    switch (phase) {
        case PgcPhase::WaitingForHome: return "WaitingForHome";
        case PgcPhase::WaitingForVgpsPage: return "WaitingForVgpsPage";
        case PgcPhase::CreatingList: return "CreatingList";
        case PgcPhase::WaitingAfterCreate: return "WaitingAfterCreate";
        case PgcPhase::AddingBatch: return "AddingBatch";
        case PgcPhase::RetryingBatch: return "RetryingBatch";
        case PgcPhase::WaitingAfterAdd: return "WaitingAfterAdd";
        case PgcPhase::OpeningBuildGpx: return "OpeningBuildGpx";
    }
    return "Unknown";
}

// Counts the pieces before batch_index as imported, not the one in progress. With 2500 codes in
// three pieces, "adding" at batch_index 1 gives 1000 imported and batch 2 of 3, and "done" gives
// 2500. "error" and "cancelled" count the same way as "adding".
Json pgc_status(bool active, const std::string& stage, const PgcImportJob& job,
                const std::optional<std::string>& error) {
    const uint64_t chunks = job.chunks.size();
    uint64_t imported = 0;
    if (stage == "done") {
        imported = job.total_codes;
    } else if (stage != "opening" && stage != "creating" && stage != "waiting_login") {
        // The cap keeps the loop inside the piece list should batch_index ever reach past it.
        const uint64_t sent = std::min(job.batch_index, chunks);
        for (uint64_t i = 0; i < sent; ++i) imported += job.chunks[i].size();
    }
    // currentBatch counts from 1 and is held at the number of pieces, or at 1 when there are none.
    return Json{{"active", active},
                {"stage", stage},
                {"listName", job.list_name},
                {"currentBatch", std::min(job.batch_index + 1, std::max<uint64_t>(chunks, 1))},
                {"totalBatches", chunks},
                {"importedCodes", imported},
                {"totalCodes", job.total_codes},
                {"error", error ? Json(*error) : Json()}};
}

void emit_pgc_status(App& app, bool active, const std::string& stage, const PgcImportJob& job,
                     const std::optional<std::string>& error) {
    send_status(app, {pgc_status(active, stage, job, error), error});
}

void start_pgc_virtual_gps_import(App& app, const std::vector<std::string>& codes, const std::string& list_name) {
    BrowserState& state = app.subsystem<BrowserState>();
    std::vector<std::string> cleaned = clean_pgc_codes(codes);
    // Thrown before the slot is touched, so a refused start leaves a running import alone. It also
    // guarantees a first piece, which the create step takes with front().
    if (cleaned.empty()) throw UserError(kPgcNoValidCodes);
    PgcImportJob job;
    job.list_name = pgc_list_name(list_name);
    job.total_codes = cleaned.size();
    job.chunks = chunk_pgc_codes(cleaned);
    const std::string start_page = pgc_start_page(app.online().sites);
    std::string reason;
    // Still ahead of the slot and the first status, so a bad address ends the start without any
    // event.
    if (!parse_absolute_url(start_page, &reason)) throw UserError("Ungültige Project-GC-URL: " + reason);
    write_browser_log(state, fmt::format("starting PGC VirtualGPS import list='{}' total_codes={} batches={}",
                                         job.list_name, job.total_codes, job.chunks.size()));
    job.run_id = next_run_id.fetch_add(1);
    const uint64_t run_id = job.run_id;
    // Sent before the job enters the slot, so "opening" comes ahead of whatever a page load or
    // message reports for this job.
    emit_pgc_status(app, true, "opening", job);
    bool any_tab = false;
    {
        std::lock_guard lock(state.pgc_job().mutex);
        state.pgc_job().value = std::move(job);  // an older job is dropped without a status
        std::lock_guard tabs_lock(state.tabs().mutex);
        any_tab = !state.tabs().value.tabs.empty();
    }
    if (!any_tab) {
        // The job waits in the slot without a tab id, and page loads and messages pass it by until
        // one is set.
        set_initial_url(state, start_page);
        return;
    }
    uint64_t tab_id = 0;
    try {
        // No lock is held here, because the opening blocks while page events on the main thread
        // may need the job lock.
        tab_id = open_new_tab(app, start_page, true);
    } catch (const std::exception& e) {
        // The interface learns of the failure through the status, the caller through the rethrown
        // exception.
        fail_start(app, run_id, e.what());
        throw;
    }
    bind_started_job(app, run_id, tab_id);
}

void cancel_pgc_virtual_gps_import(App& app) {
    BrowserState& state = app.subsystem<BrowserState>();
    std::optional<PgcImportJob> job;
    {
        std::lock_guard lock(state.pgc_job().mutex);
        // Emptied first: a message, page load or step task that comes later finds this job gone,
        // even when its scripts could not be stopped.
        job = std::exchange(state.pgc_job().value, std::nullopt);
    }
    if (!job) return;
    write_browser_log(state, "PGC VirtualGPS import cancelled by user");
    if (job->tab_id) {
        if (const auto tab = find_tab(state, *job->tab_id)) {
            // Failures are ignored here because the job has already left the slot and "cancelled"
            // must still be reported.
            try {
                on_main_thread(app.host(), [&] { (void)eval_script_in_tab(app, tab->label, kPgcStopScripts); });
            } catch (const std::exception&) {
            }
        }
    }
    emit_pgc_status(app, false, "cancelled", *job);
}

void handle_pgc_message(App& app, uint64_t tab_id, const std::string& kind,
                        const std::optional<std::string>& detail) {
    Effects fx;
    {
        JobLock lock(app.subsystem<BrowserState>().pgc_job().mutex);
        auto& slot = app.subsystem<BrowserState>().pgc_job().value;
        // An unbound job is turned away too, since an empty optional doesn't equal a tab id.
        if (!slot || slot->tab_id != tab_id) return;
        PgcImportJob& job = *slot;
        if (kind == "error") {
            finish(slot, fx, "error", detail.value_or(default_pgc_error()));
        } else if (kind == "clicked_vgps") {
            job.phase = PgcPhase::WaitingForVgpsPage;
            fx.status(true, "opening", job);
        } else if (kind == "not_logged_in") {
            // The job stays alive. After signing in, the next finished load in this tab runs the
            // home step or, on the list page, creates the list.
            job.phase = PgcPhase::WaitingForHome;
            fx.status(true, "waiting_login", job);
        } else if (kind == "creating_list") {
            // The phase was set when the script was handed over, so this is only a progress
            // report, and one that comes after the phase moved on is dropped.
            if (job.phase == PgcPhase::CreatingList) fx.status(true, "creating", job);
        } else if (kind == "submitted_create" || kind == "submitted_add") {
            const bool create = kind == "submitted_create";
            // The script sends this 150 ms before it clicks submit, so that the job is already
            // waiting when the page load caused by the click comes in.
            job.phase = create ? PgcPhase::WaitingAfterCreate : PgcPhase::WaitingAfterAdd;
            fx.status(true, create ? "creating" : "adding", job);
            // Covers a submit that brings no page load. The run id and batch index let the task
            // see that its job was replaced or has moved on to another piece.
            fx.schedule = std::make_pair(job.run_id, job.batch_index);
        } else if (kind == "opened_build_gpx") {
            fx.log_lines.push_back(fmt::format("tab={} pgc import finished & build-gpx triggered list='{}' total={} "
                                               "detail={}",
                                               tab_id, job.list_name, job.total_codes, debug_optional(detail)));
            // Done only when the entry was found and clicked; without it the
            // site builds nothing and the user must hear so.
            if (!detail) finish(slot, fx, "done");
            else if (*detail == "not_found") finish(slot, fx, "error", std::string(kPgcBuildGpxNotFound));
            else finish(slot, fx, "error", std::string(kPgcBuildGpxFailed));
        }
    }
    // The label may stay empty because no message branch sets a script, and only a script needs
    // it.
    apply_on_main(app, tab_id, {}, fx);
}

void handle_pgc_page_load(App& app, uint64_t tab_id, const std::string& label, const std::string& url,
                          bool started) {
    Effects fx;
    {
        JobLock lock(app.subsystem<BrowserState>().pgc_job().mutex);
        auto& slot = app.subsystem<BrowserState>().pgc_job().value;
        if (!slot || slot->tab_id != tab_id) return;
        PgcImportJob& job = *slot;
        if (started) {
            // A load that starts in these phases replaces the page before its script reported a
            // submit, so the step is marked for repeating on the next page. The waiting phases are
            // left as they are, since they expect a load.
            if (job.phase == PgcPhase::CreatingList) job.phase = PgcPhase::WaitingForVgpsPage;
            else if (job.phase == PgcPhase::AddingBatch) job.phase = PgcPhase::RetryingBatch;
            return;
        }
        const bool on_list_page = is_vgps_page(app.online().sites, url);
        const uint64_t chunks = job.chunks.size();
        fx.log_lines.push_back(fmt::format("tab={} pgc page_load finished stage={} on_vgps={} chunk={}/{} url={}",
                                           tab_id, pgc_phase_name(job.phase), on_list_page, job.batch_index + 1,
                                           chunks, url));
        // The phase and the kind of page decide together. Waiting phases go on to the next piece,
        // adding phases repeat their own, and the phases before the create start over from the
        // home or list page.
        switch (job.phase) {
            case PgcPhase::WaitingForHome:
            case PgcPhase::WaitingForVgpsPage:
            case PgcPhase::CreatingList:
                if (on_list_page) {
                    // The list is created with the first piece in it, so index 0 belongs to the
                    // create step and adding begins at piece 1.
                    job.phase = PgcPhase::CreatingList;
                    job.batch_index = 0;
                    fx.script = pgc_create_list_script(app.online().sites, job.list_name,
                                                       pgc_codes_text(job.chunks.front()));
                } else {
                    // Any other page gets the home script, which looks for the link to the list
                    // page. Following that link brings the next load.
                    job.phase = PgcPhase::WaitingForHome;
                    fx.script = pgc_home_script(app.online().sites);
                }
                break;
            case PgcPhase::WaitingAfterCreate:
                // Up to 1000 codes fit in the create step, so the GPX build comes next. With more
                // pieces, a load away from the list page changes nothing and the job keeps
                // waiting.
                if (chunks < 2) {
                    if (on_list_page) open_build_gpx(app, job, fx);
                    else finish_off_list_page(slot, fx);
                } else if (on_list_page) {
                    start_adding(app, job, 1, fx);
                }
                break;
            case PgcPhase::AddingBatch:
            case PgcPhase::RetryingBatch:
                // Sends the same piece again rather than the next one, because its submit was not
                // reported.
                if (on_list_page && job.batch_index < chunks) start_adding(app, job, job.batch_index, fx);
                break;
            case PgcPhase::WaitingAfterAdd:
                // With three pieces, batch_index 1 leads on to piece 2. At batch_index 2 the last
                // piece has been submitted and the build step follows.
                if (job.batch_index + 1 < chunks) {
                    if (on_list_page) start_adding(app, job, job.batch_index + 1, fx);
                } else if (on_list_page) {
                    open_build_gpx(app, job, fx);
                } else {
                    finish_off_list_page(slot, fx);
                }
                break;
            case PgcPhase::OpeningBuildGpx:
                if (on_list_page) open_build_gpx(app, job, fx);
                else finish_off_list_page(slot, fx);
                break;
        }
    }
    apply_on_main(app, tab_id, label, fx);
}

void schedule_pgc_next_step(App& app, uint64_t run_id, uint64_t batch_index) {
    // The ids travel by value and the job itself isn't captured, so the task must look it up again
    // and notice when it has changed.
    app.executor().spawn_blocking([&app, run_id, batch_index] { pgc_step_task(app, run_id, batch_index); });
}

void pgc_step_task(App& app, uint64_t run_id, uint64_t batch_index) {
    BrowserState& state = app.subsystem<BrowserState>();
    // Sleeps before taking the lock, so page loads and messages can move the job on in the
    // meantime.
    state.clock().sleep(kPgcStepDelay);
    Effects fx;
    uint64_t tab_id = 0;
    std::string label;
    bool build_gpx = false;
    {
        JobLock lock(state.pgc_job().mutex);
        auto& slot = state.pgc_job().value;
        // A page load that moved the job on, a cancel, a new start or an end
        // leave nothing for this step.
        if (!slot || !slot->tab_id || slot->run_id != run_id || slot->batch_index != batch_index ||
            (slot->phase != PgcPhase::WaitingAfterCreate && slot->phase != PgcPhase::WaitingAfterAdd))
            return;
        PgcImportJob& job = *slot;
        tab_id = *job.tab_id;
        {
            std::lock_guard tabs_lock(state.tabs().mutex);
            const auto& tabs = state.tabs().value.tabs;
            auto it = std::find_if(tabs.begin(), tabs.end(), [&](const BrowserTab& t) { return t.id == tab_id; });
            if (it == tabs.end()) return;
            // A loading page: its finished load moves the job on. A page of
            // another site gets neither the codes nor a click: the job goes on
            // once the tab is back on Project-GC.
            if (it->loading || !is_project_gc_host(app.online().sites, it->url)) return;
            // Copied under the tabs lock, because the script is handed over after both locks are
            // released.
            label = it->label;
        }
        const uint64_t next = batch_index + 1;
        if (next < job.chunks.size()) {
            // Changes phase and index while still under the lock: a page load that finishes from
            // now on repeats this piece instead of skipping to the one after it.
            start_adding(app, job, next, fx);
            fx.log_lines.push_back(fmt::format("tab={} pgc dispatching add batch idx={} (2s post-submit)", tab_id, next));
        } else {
            open_build_gpx(app, job, fx);
            // Remembered because a failed hand-over is treated differently below: an add can be
            // repeated by a later page load, the build step ends the job.
            build_gpx = true;
            fx.log_lines.push_back(
                fmt::format("tab={} pgc all batches submitted; waiting 2s and opening #vgps-menu-build-gpx", tab_id));
        }
    }
    // Logging and statuses run here on the pool thread; only the script has to go to the main
    // thread.
    for (const auto& line : fx.log_lines) write_browser_log(state, line);
    for (const auto& s : fx.statuses) send_status(app, s);
    std::optional<std::string> failure;
    try {
        // The call hands back the script's failure and so waits for the main thread, which is why
        // the lambda may capture locals by reference.
        failure = on_main_thread(app.host(), [&] { return eval_script_in_tab(app, label, *fx.script); });
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure) return;
    // The job stays in AddingBatch, so the next finished load of the list page sends this piece
    // again.
    if (!build_gpx) {
        write_browser_log(state, fmt::format("tab={} pgc eval error: {}", tab_id, *failure), LogKind::Error);
        return;
    }
    write_browser_log(state, fmt::format("tab={} pgc eval error (build-gpx): {}", tab_id, *failure), LogKind::Error);
    std::optional<PgcImportJob> ended;
    {
        std::lock_guard lock(state.pgc_job().mutex);
        auto& slot = state.pgc_job().value;
        // Compared anew because the lock was free during the hand-over, and a cancel or a newer
        // start may have changed the slot.
        if (slot && slot->run_id == run_id) ended = std::exchange(slot, std::nullopt);
    }
    if (ended) emit_pgc_status(app, false, "error", *ended, kPgcBuildGpxNotHandedOver + *failure);
}

void install_pgc_hooks(BrowserState& state) {
    BrowserHooks& hooks = state.hooks();
    hooks.pgc_message = handle_pgc_message;
    hooks.pgc_page_load = handle_pgc_page_load;
    // A closed tab counts as a cancel, so no error text is logged. The hook reports the job it is
    // given and leaves the slot alone.
    hooks.pgc_job_closed = [](App& app, const PgcImportJob& job) {
        write_browser_log(app.subsystem<BrowserState>(), "PGC VirtualGPS import ended: its tab was closed");
        emit_pgc_status(app, false, "cancelled", job);
    };
}

}  // namespace sorvane::browser
