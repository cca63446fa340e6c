#pragma once
// The pocket-query worker's pieces, shared by its files: the run's context
// with its cancel checks, pauses and collection pin, and the three stages
// (reaching the page and reading its links, downloading, importing).
#include "browser/browser_clock.h"
#include "browser/pq/pq_housekeeping.h"
#include "browser/pq/pq_links.h"
#include "core/app_state.h"
#include "db/pq_settings.h"
#include "core/import_summary.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sorvane {
class App;
class BrowserState;
}  // namespace sorvane

namespace sorvane::browser::pq {

using std::chrono::milliseconds;

// The fixed pauses and limits of a run. Tests and the speed measurement may
// shorten the pauses (never the limits' order).
struct PqPacing {
    milliseconds bind_limit{20'000};
    milliseconds settle_limit{25'000};
    milliseconds login_limit{300'000};
    milliseconds before_state_check{1'200};
    milliseconds between_state_checks{1'500};
    milliseconds before_navigation{50};  // after a poll_a
    milliseconds panel_poll{500};
    milliseconds panel_settle{4'000};
    milliseconds before_links{700};
    milliseconds download_limit{90'000};
    milliseconds between_downloads{800};
    milliseconds poll_a{100};  // the two halves of a short poll
    milliseconds poll_b{20};
};
PqPacing& pq_pacing();  // the process's pacing

// With --automation only: SORVANE_PQ_PACING, "no-pauses" (every pause 0, the
// limits kept) and/or "download-limit=MS", separated by ",". Anything else
// is ignored.
void apply_pq_pacing_override(PqPacing& pacing, const char* text);

// The run's own end on a cancel; never shown to the user.
struct PqCancelled {};

inline constexpr const char* kCollectionSwitched =
    "Die aktive Datenbank wurde während des Pocket-Query-Imports gewechselt.";

struct PqRun {
    App& app;
    uint64_t run_id = 0;
    std::shared_ptr<std::atomic<bool>> cancel;
    db::PqHousekeepingSettings settings;  // normalised
    std::filesystem::path collection;     // the active collection when the run began
    PqPacing pacing = pq_pacing();

    BrowserState& browser() const;
    Clock& clock() const;
    // Throws PqCancelled once the flag is set.
    void check_cancel() const;
    // A cancellable pause; throws PqCancelled.
    void pause(milliseconds duration) const;
    // The AppState lock on the collection the run began in; throws UserError
    // kCollectionSwitched when another one (or none) is active.
    AppState::Guard lock_collection() const;
    void log(const std::string& line) const;
};

// Working sets of one run.
struct PqImportFile {
    std::filesystem::path path;
    std::string file_name;
    bool waypoints = false;
};

struct PqRunData {
    std::vector<PqImportFile> import_list;
    std::vector<std::filesystem::path> cleanup;
    ImportSummary summary;
    PqHousekeepingResult housekeeping;
    bool all_queries_read = true;  // no selected query failed or had an unreadable file
};

// Steps 1-5: the tab bound, the page reached and ready, the panel opened and
// its links read. Answers the tab's view label through `label`.
std::vector<PqLink> reach_pocket_query_links(const PqRun& run, uint64_t& tab_id, std::string& label);

// Downloads each selected query through the tab, unpacking archives.
void download_pocket_queries(const PqRun& run, uint64_t tab_id, const std::string& label,
                             const std::vector<PqLink>& selected, PqRunData& data);

// Imports the files, cleans up, runs the housekeeping and counts.
void import_downloaded_files(const PqRun& run, PqRunData& data);

// Deletes the paths (folders with their contents), ignoring failures.
void delete_paths(const std::vector<std::filesystem::path>& paths);

// The file begins with a ZIP signature; unreadable or shorter than four
// bytes: its name ends in ".zip" (any case).
bool is_zip_file(const std::filesystem::path& path);

}  // namespace sorvane::browser::pq

namespace sorvane::browser::pq {

// Withdraws the pocket-query download waiter: any (null) or only the one with
// that promise, so that an older run never takes a newer run's waiter away.
void clear_pq_download_waiter(BrowserState& state, const void* promise = nullptr);

}  // namespace sorvane::browser::pq
