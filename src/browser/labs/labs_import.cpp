// The Adventure Lab import's job: its start, its cancel, the task that runs
// the worker and reports how it ended.
#include "browser/labs/labs_import.h"

#include "browser/browser_log.h"
#include "browser/browser_url.h"
#include "browser/site_origins.h"
#include "browser/tab_operations.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "core/error_log.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <mutex>

namespace sorvane::browser::labs {

namespace {

// Starts at 1, so no early run shares the id 0 of a default LabsRun.
std::atomic<uint64_t> next_run_id{1};

// Empties the slot when it still holds this run.
void release_job(BrowserState& state, uint64_t run_id) {
    auto& slot = state.labs_job();
    std::lock_guard lock(slot.mutex);
    // A newer start may already have put its own job into the slot. Comparing the ids keeps an
    // older run that ends late from removing it.
    if (slot.value && slot.value->run_id == run_id) slot.value.reset();
}

// Runs on the executor's blocking thread and turns each outcome into a log line and a closing
// status event. The slot is released before the event goes out, so whoever reacts to it no longer
// finds this run registered. LabsRunCancelled does not derive from std::exception and therefore
// needs its own handler.
void labs_import_task(App& app, const LabsRun& run) {
    BrowserState& state = app.subsystem<BrowserState>();
    try {
        const auto summary = labs_import_worker(app, run);
        release_job(state, run.run_id);
        write_browser_log(state, fmt::format("labs import finished: pages={} scraped={} imported={} skipped={}",
                                             summary.pages, summary.scraped, summary.imported, summary.skipped));
        emit_labs_status(app, false, "done", summary);
    } catch (const LabsRunCancelled&) {
        release_job(state, run.run_id);
        write_browser_log(state, "labs import cancelled");
        emit_labs_status(app, false, "cancelled");
    } catch (const std::exception& e) {
        release_job(state, run.run_id);
        write_browser_log(state, fmt::format("labs import error: {}", e.what()));
        emit_labs_status(app, false, "error", {}, std::string(e.what()));
    }
}

// The collection the run is for; UserError without one.
std::filesystem::path active_collection(App& app) {
    auto guard = app.state().lock();
    // Connection and path are checked under one lock, and the path is returned as a copy, so the
    // run keeps its collection even when the active one changes later.
    if (!guard->connection || !guard->config.active_db) throw UserError(kNoActiveDbLong);
    return *guard->config.active_db;
}

}  // namespace

void emit_labs_status(App& app, bool active, const char* stage, const caches::LabsImportSummary& counts,
                      const std::optional<std::string>& error) {
    if (error) write_error_log("browser.labs", *error);
    Json payload = Json::object();
    payload["active"] = active;
    payload["stage"] = stage;
    payload["pagesVisited"] = counts.pages;
    payload["scrapedCount"] = counts.scraped;
    payload["importedCount"] = counts.imported;
    payload["skippedCount"] = counts.skipped;
    payload["error"] = error ? Json(*error) : Json();
    app.host().emit_to("main", kLabsStatusEvent, payload);
}

// The collection and the start page are checked before the first status event, so a UserError from
// either leaves the interface and a running import untouched. After "opening" has been sent, a
// failure must also send an inactive status.
void start_labs_import(App& app) {
    BrowserState& state = app.subsystem<BrowserState>();
    LabsRun run;
    run.collection = active_collection(app);

    const SiteOrigins& sites = app.online().sites;
    const std::string start_page = default_start_page(sites);
    std::string reason;
    if (!parse_absolute_url(start_page, &reason))
        throw UserError(fmt::format("Ungültige {}-URL: {}", geocaching_domain(sites), reason));

    write_browser_log(state, "starting Found Adventure Labs browser import");
    run.run_id = next_run_id.fetch_add(1);
    // Run and slot share this flag, which is how a cancel or a later start reaches the worker.
    run.cancel = std::make_shared<std::atomic<bool>>(false);
    emit_labs_status(app, true, "opening");

    // From here on the interface shows a running import: a failure ends it.
    try {
        bool has_tab = false;
        {
            auto& slot = state.labs_job();
            std::lock_guard job_lock(slot.mutex);
            // The old job is flagged and replaced under one lock, so two unflagged jobs never
            // compete for the slot.
            if (slot.value) slot.value->cancel->store(true);
            slot.value = LabsImportJob{std::nullopt, run.cancel, run.run_id};
            // Taken while the job lock is held. Code that needs both locks must take them in this
            // order, or the two can deadlock.
            std::lock_guard tabs_lock(state.tabs().mutex);
            has_tab = !state.tabs().value.tabs.empty();
        }
        if (has_tab) {
            const uint64_t tab_id = open_new_tab(app, start_page, true);
            auto& slot = state.labs_job();
            std::lock_guard lock(slot.mutex);
            // The tab was opened without holding the job lock, so a cancel or another start may
            // have changed the slot meanwhile. The tab is entered only if the job is still this
            // run's.
            if (slot.value && slot.value->run_id == run.run_id) slot.value->tab_id = tab_id;
        } else {
            set_initial_url(state, start_page);
        }
    } catch (const std::exception& e) {
        release_job(state, run.run_id);
        emit_labs_status(app, false, "error", {}, std::string(e.what()));
        throw;
    }
    // `run` is captured by copy, `app` by reference, so the app must outlive the task.
    app.executor().spawn_blocking([&app, run] { labs_import_task(app, run); });
}

void cancel_labs_import(App& app) {
    BrowserState& state = app.subsystem<BrowserState>();
    std::optional<LabsImportJob> job;
    {
        auto& slot = state.labs_job();
        std::lock_guard lock(slot.mutex);
        // Taking the job out under the lock lets only one caller cancel it; a second cancel finds
        // an empty slot and returns without an event. The flag is set on the copy, which shares it
        // with the worker.
        job = std::exchange(slot.value, std::nullopt);
    }
    if (!job) return;
    write_browser_log(state, "Found Adventure Labs import cancelled by user");
    job->cancel->store(true);
    emit_labs_status(app, false, "cancelled");
}

}  // namespace sorvane::browser::labs
