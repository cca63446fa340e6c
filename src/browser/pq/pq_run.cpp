/*
 * Starts, carries out and ends an import run. start_pq_import saves the settings, puts a job in
 * the browser's slot, opens or prepares the page and hands the worker to the blocking pool; the
 * worker reads the links, filters them, downloads and imports. The slot, guarded by its mutex,
 * ties the two sides together: the run id tells whose job it holds, and the shared flag carries a
 * cancel to the worker. Steps deep in the worker end it by throwing, and pq_import_task turns the
 * outcome into the final status.
 */
#include "browser/pq/pq_run.h"

#include "browser/browser_log.h"
#include "browser/pq/pq_status.h"
#include "browser/pq/pq_worker.h"
#include "browser/tab_operations.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "core/user_error.h"
#include "db/db_status.h"

#include <fmt/format.h>

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace sorvane::browser::pq {

namespace {

// Each start takes the next id, so an older worker can tell a newer run's job from its own.
std::atomic<uint64_t> next_run_id{1};
std::atomic<int> running_tasks{0};

const char* yes_no(bool b) { return b ? "true" : "false"; }

// The geocaching website as the texts name it.
constexpr const char* kSiteName = "Geocaching.com";

// Empties the job slot when it still holds this run.
void release_job(BrowserState& state, uint64_t run_id) {
    // Without the id check a worker that was replaced would, on ending, remove the job of the run
    // that replaced it.
    auto& slot = state.pq_job();
    std::lock_guard lock(slot.mutex);
    if (slot.value && slot.value->run_id == run_id) slot.value.reset();
}

ImportSummary run_worker(const PqRun& run) {
    PqRunData data;
    uint64_t tab_id = 0;
    std::string label;
    const auto links = reach_pocket_query_links(run, tab_id, label);
    const auto selected = filter_pocket_queries(links, run.settings.name_include, run.settings.name_exclude);
    run.log(fmt::format("pq import found {} total downloadable PQ links, {} matched filter (include='{}', "
                        "exclude='{}')",
                        links.size(), selected.size(), run.settings.name_include, run.settings.name_exclude));
    data.housekeeping.pqs_matched = selected.size();
    // With nothing selected the run still ends as "done": the summary gets the collection's count
    // and a warning that tells an empty page from a filter that matched nothing.
    if (selected.empty()) {
        auto state = run.lock_collection();
        data.summary.total_in_db = db::count_caches(*state);
        data.summary.warnings.push_back(
            links.empty() ? fmt::format("Keine zum Download bereiten Pocket Queries auf {} gefunden. Housekeeping "
                                        "wurde nicht ausgeführt.",
                                        kSiteName)
                          : fmt::format("Keine der {} verfügbaren Pocket Queries entspricht dem eingestellten "
                                        "Namensfilter. Housekeeping wurde nicht ausgeführt.",
                                        links.size()));
        data.summary.housekeeping = housekeeping_result_json(data.housekeeping);
        // The move is written out because a member of a local object is not moved implicitly on
        // return.
        return std::move(data.summary);
    }
    try {
        download_pocket_queries(run, tab_id, label, selected, data);
        import_downloaded_files(run, data);
    } catch (const PqCancelled&) {
        // The import stage deletes these files itself after the last one is read; a cancel before
        // that point skips it, so it is made up for here.
        delete_paths(data.cleanup);
        throw;
    }
    return std::move(data.summary);
}

void pq_import_task(PqRun run) {
    BrowserState& state = run.browser();
    std::optional<ImportSummary> summary;
    std::optional<std::string> error;
    bool cancelled = false;
    try {
        summary = run_worker(run);
    } catch (const PqCancelled&) {
        // The handlers are tried in order: a UserError's text reaches the user unchanged, other
        // exceptions get the prefix of a failed task.
        cancelled = true;
    } catch (const UserError& e) {
        error = e.what();
    } catch (const std::exception& e) {
        error = fmt::format("Import-Task fehlgeschlagen: {}", e.what());
    }
    // Done before the final status is sent, so that by then the slot no longer holds this run.
    release_job(state, run.run_id);
    if (summary) {
        run.log(fmt::format("pq import finished: files={} imported={} updated={} warnings={}",
                            summary->files_processed, summary->imported, summary->updated,
                            summary->warnings.size()));
        emit_pq_final(run.app, "done", std::nullopt, import_summary_to_json(*summary));
    } else if (cancelled) {
        run.log("pq import cancelled");
        emit_pq_final(run.app, "cancelled");
    } else {
        write_browser_log(state, "pq import error: " + *error, LogKind::Error);
        emit_pq_final(run.app, "error", *error);
    }
}

}  // namespace

PqPacing& pq_pacing() {
    // One object for the whole process, made on the first call; the reference lets a caller change
    // it in place.
    static PqPacing pacing;
    return pacing;
}

// Reads items separated by commas: "no-pauses,download-limit=500" shortens the pauses and sets the
// limit to 500 ms. Null changes nothing and unknown items are skipped. Items are not trimmed, so a
// blank after the comma makes one unknown.
void apply_pq_pacing_override(PqPacing& pacing, const char* text) {
    if (!text) return;
    std::string_view rest(text);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (item == "no-pauses") {
            for (milliseconds* pause : {&pacing.before_state_check, &pacing.between_state_checks,
                                        &pacing.before_navigation, &pacing.panel_poll, &pacing.panel_settle,
                                        &pacing.before_links, &pacing.between_downloads, &pacing.poll_b})
                *pause = milliseconds(0);
            pacing.poll_a = milliseconds(10);  // the tab's record is still looked at, not spun on
        } else if (item.rfind("download-limit=", 0) == 0) {
            // 15 is the length of "download-limit=". Text that is no number gives 0 and, like a
            // negative one, leaves the limit as it was.
            const int ms = std::atoi(std::string(item.substr(15)).c_str());
            if (ms > 0) pacing.download_limit = milliseconds(ms);
        }
    }
}

BrowserState& PqRun::browser() const { return app.subsystem<BrowserState>(); }
Clock& PqRun::clock() const { return app.subsystem<BrowserState>().clock(); }

void PqRun::check_cancel() const {
    if (cancel->load()) throw PqCancelled{};
}

// Throws when the wait was broken off, so callers need no check of their own after a pause.
void PqRun::pause(milliseconds duration) const {
    if (!wait_cancellable(clock(), *cancel, duration)) throw PqCancelled{};
}

// The path is compared on every hold, because the user can switch collections between two of them.
// The lock lasts as long as the caller keeps the returned guard.
AppState::Guard PqRun::lock_collection() const {
    auto guard = app.state().lock();
    if (!guard->connection || guard->connection->path() != collection) throw UserError(kCollectionSwitched);
    return guard;
}

void PqRun::log(const std::string& line) const { write_browser_log(app.subsystem<BrowserState>(), line); }

std::string pocket_query_page(const SiteOrigins& sites) { return sites.geocaching + "/pocket/"; }

void start_pq_import(App& app, const db::PqHousekeepingSettings& requested) {
    BrowserState& state = app.subsystem<BrowserState>();
    db::PqHousekeepingSettings settings;
    std::filesystem::path collection;
    {
        // Saving and reading the path share one hold, so the settings are stored in the very
        // collection the run is then tied to.
        auto guard = app.state().lock();
        guard->require_connection(kNoActiveDbLong);
        // The run works with what the save returned, not with the request.
        settings = db::save_pq_settings(*guard, requested);
        collection = guard->connection->path();
    }
    write_browser_log(state, fmt::format("starting Pocket Queries / Housekeeping browser import (include='{}', "
                                         "exclude='{}', archive={}, mark={}, move_found={}, delete_found={}, "
                                         "exclude_own={}, skip_own_import={})",
                                         settings.name_include, settings.name_exclude,
                                         yes_no(settings.archive_missing), yes_no(settings.mark_missing),
                                         yes_no(settings.move_found_to_db), yes_no(settings.delete_found),
                                         yes_no(settings.exclude_own_caches),
                                         yes_no(settings.skip_own_caches_on_import)));
    // The flag is shared, not copied: the job in the slot and the worker's copy of the run point
    // to the same one.
    PqRun run{app, next_run_id++, std::make_shared<std::atomic<bool>>(false), settings, collection};
    emit_pq_stage(app, "opening");
    try {
        bool has_tab = false;
        {
            auto& slot = state.pq_job();
            std::lock_guard job_lock(slot.mutex);
            // The earlier worker is told to stop before its job is overwritten; afterwards its
            // flag could no longer be reached from the slot.
            if (slot.value) slot.value->cancel->store(true);
            slot.value = PqImportJob{std::nullopt, run.cancel, run.run_id};
            // Taken while the job's mutex is held: code that needs both must lock in this order,
            // or the two can deadlock.
            std::lock_guard tabs_lock(state.tabs().mutex);
            has_tab = !state.tabs().value.tabs.empty();
        }
        const std::string page = pocket_query_page(app.online().sites);
        if (has_tab) {
            const uint64_t tab_id = open_new_tab(app, page, true);
            auto& slot = state.pq_job();
            std::lock_guard job_lock(slot.mutex);
            // The slot was unlocked while the tab opened. If a cancel or another start came in
            // between, the tab id must not land in a job that is not this run's.
            if (slot.value && slot.value->run_id == run.run_id) slot.value->tab_id = tab_id;
        } else {
            // No tab exists yet, so the job keeps an empty tab id and the worker waits in
            // wait_for_binding.
            set_initial_url(state, page);
        }
        // Counted before the hand-over, so a worker still queued is included; if the pool refuses
        // the task, the count is taken back.
        ++running_tasks;
        try {
            app.executor().spawn_blocking([run]() mutable {
                pq_import_task(std::move(run));
                --running_tasks;
            });
        } catch (...) {
            --running_tasks;
            throw;
        }
    } catch (const std::exception& e) {
        // The banner that "opening" showed must end with the failure.
        release_job(state, run.run_id);
        const std::string text = e.what();
        write_browser_log(state, "pq import error: " + text, LogKind::Error);
        emit_pq_final(app, "error", text);
        throw UserError(text);
    }
}

int running_pq_imports() { return running_tasks.load(); }

void cancel_pq_import(App& app) {
    BrowserState& state = app.subsystem<BrowserState>();
    clear_pq_download_waiter(state);
    std::optional<PqImportJob> job;
    {
        auto& slot = state.pq_job();
        std::lock_guard lock(slot.mutex);
        // Taking the job out under the lock means that of two cancels only one finds it and sends
        // the status.
        job = std::exchange(slot.value, std::nullopt);
    }
    if (!job) return;
    write_browser_log(state, "Pocket Queries / Housekeeping import cancelled by user");
    job->cancel->store(true);
    emit_pq_final(app, "cancelled");
}

}  // namespace sorvane::browser::pq
