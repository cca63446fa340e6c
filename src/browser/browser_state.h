#pragma once
// The built-in browser's managed state: its folders, the panel layout, the
// tabs with their records, the pending start page, the site imports' job slots
// and the lock that serialises every tab operation.
#include "browser/browser_clock.h"
#include "browser/download_state.h"
#include "browser/fair_mutex.h"
#include "util/json.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorvane::browser {
class TabViews;
}

namespace sorvane {

class App;

struct BrowserLayout {
    bool visible = false;
    double top_offset = 0.0;
};

// What the page scanner last saw of a listing's favourite points and note;
// filled by the page scrapes.
struct PageFavoriteSnapshot {
    std::string gc_code;
    int64_t favorite_points = 0;
};
struct PagePersonalNoteSnapshot {
    std::string gc_code;
    std::string note;
};

struct BrowserTab {
    uint64_t id = 0;
    std::string label;  // "gc-browser-tab-{id}", the view's label
    std::string url;
    std::string title;
    bool loading = true;
    bool has_gpx_download = false;
    std::optional<std::string> quick_add_kind;  // "cache" or "list"
    std::optional<std::string> gc_code;
    std::optional<PagePersonalNoteSnapshot> note_snapshot;
    std::optional<PageFavoriteSnapshot> favorite_snapshot;
    // When the new-tab hook last opened a tab from this one (monotonic ms).
    std::optional<int64_t> last_hook_open_ms;
};

// Where a Project-GC virtual-GPS list import stands (its names appear in the
// debug log).
enum class PgcPhase : uint8_t {
    WaitingForHome,      // the start page or a sign-in is awaited
    WaitingForVgpsPage,  // the link to the virtual-GPS page was followed
    CreatingList,        // the create-list script runs
    WaitingAfterCreate,  // the create form was submitted
    AddingBatch,         // the add script runs for batch_index
    RetryingBatch,       // a page load started while adding: the batch goes again
    WaitingAfterAdd,     // the add form was submitted
    OpeningBuildGpx,     // the build-GPX script runs
};

// The site imports' running jobs; each binds to a tab once one is known.
struct PgcImportJob {
    std::optional<uint64_t> tab_id;
    uint64_t run_id = 0;
    std::string list_name;
    std::vector<std::vector<std::string>> chunks;  // of at most 1000 codes; never empty
    uint64_t batch_index = 0;
    uint64_t total_codes = 0;
    PgcPhase phase = PgcPhase::WaitingForHome;
};
struct LabsImportJob {
    std::optional<uint64_t> tab_id;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    uint64_t run_id = 0;
};
struct PqImportJob {
    std::optional<uint64_t> tab_id;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    uint64_t run_id = 0;
};

// The settings the tabs' main-thread handlers read: a copy that saving the
// settings refreshes, so the main thread never waits for the AppState lock.
struct BrowserSettingsSnapshot {
    bool profile_name_dismissed = false;
    bool profile_home_dismissed = false;
};

// A script call waiting for its answer, under its request id: the tab it
// runs in and how the answer reaches the caller (ok, the value's JSON text or
// the error text).
struct PendingScriptResult {
    uint64_t tab_id = 0;
    std::function<void(bool ok, std::string text)> deliver;
};

// Where the later parts of the browser plug in; empty until they do.
struct BrowserHooks {
    // Closing the tab of a running Project-GC job ends it: reports it cancelled.
    std::function<void(App&, const PgcImportJob&)> pgc_job_closed;
    // A Project-GC page script's message from a tab on the Project-GC website;
    // the hook acts only for the job bound to that tab.
    std::function<void(App&, uint64_t tab_id, const std::string& kind, const std::optional<std::string>& detail)>
        pgc_message;
    // A page load of a tab started or finished (after the page scripts were
    // handed over); the hook acts only for the job bound to that tab.
    std::function<void(App&, uint64_t tab_id, const std::string& label, const std::string& url, bool started)>
        pgc_page_load;
};

// A value with the lock that guards it alone.
template <typename T>
struct Guarded {
    mutable std::mutex mutex;
    T value{};
};

class BrowserState {
public:
    BrowserState(std::filesystem::path downloads_dir, std::filesystem::path debug_log)
        : downloads_dir_(std::move(downloads_dir)), debug_log_(std::move(debug_log)) {}

    const std::filesystem::path& downloads_dir() const { return downloads_dir_; }
    const std::filesystem::path& debug_log() const { return debug_log_; }

    BrowserLayout layout_snapshot() const {
        std::lock_guard lock(layout_.mutex);
        return layout_.value;
    }
    void set_layout(BrowserLayout layout) {
        std::lock_guard lock(layout_.mutex);
        layout_.value = layout;
    }

    // The tab lock guards these three together.
    struct Tabs {
        std::optional<uint64_t> active_tab_id;
        std::vector<BrowserTab> tabs;
        uint64_t next_tab_id = 1;
    };
    Guarded<Tabs>& tabs() { return tabs_; }

    Guarded<std::optional<std::string>>& pending_start_url() { return pending_start_url_; }
    Guarded<std::optional<PgcImportJob>>& pgc_job() { return pgc_job_; }
    Guarded<std::optional<LabsImportJob>>& labs_job() { return labs_job_; }
    Guarded<std::optional<PqImportJob>>& pq_job() { return pq_job_; }

    // Serialises every creation, layout, selection, closing and navigation of
    // tabs; its holders keep it across their calls to the views.
    browser::FairMutex& tab_ops_lock() { return tab_ops_lock_; }

    // The shell's website views; none in a run without a display.
    browser::TabViews* views() const { return views_.load(); }
    void attach_views(browser::TabViews* views) { views_.store(views); }

    browser::Clock& clock() const { return *clock_; }
    void set_clock(std::shared_ptr<browser::Clock> clock) { clock_ = std::move(clock); }

    BrowserHooks& hooks() { return hooks_; }

    Guarded<std::unordered_map<uint64_t, PendingScriptResult>>& pending_results() { return pending_results_; }

    BrowserSettingsSnapshot settings_snapshot() const {
        std::lock_guard lock(settings_.mutex);
        return settings_.value;
    }
    void set_settings_snapshot(BrowserSettingsSnapshot snapshot) {
        std::lock_guard lock(settings_.mutex);
        settings_.value = snapshot;
    }

    // The accepted downloads, quick add's marker and the pocket-query waiter.
    browser::DownloadSlots& downloads() { return downloads_; }

    // Set while a resize's re-layout waits to run; later resizes join it.
    std::atomic<bool>& relayout_pending() { return relayout_pending_; }

private:
    std::filesystem::path downloads_dir_;
    std::filesystem::path debug_log_;
    Guarded<BrowserLayout> layout_;
    Guarded<Tabs> tabs_;
    Guarded<std::optional<std::string>> pending_start_url_;
    Guarded<std::optional<PgcImportJob>> pgc_job_;
    Guarded<std::optional<LabsImportJob>> labs_job_;
    Guarded<std::optional<PqImportJob>> pq_job_;
    browser::FairMutex tab_ops_lock_;
    std::atomic<browser::TabViews*> views_{nullptr};
    std::shared_ptr<browser::Clock> clock_ = browser::system_clock();
    std::atomic<bool> relayout_pending_{false};
    BrowserHooks hooks_;
    Guarded<BrowserSettingsSnapshot> settings_;
    Guarded<std::unordered_map<uint64_t, PendingScriptResult>> pending_results_;
    browser::DownloadSlots downloads_;
};

}  // namespace sorvane
