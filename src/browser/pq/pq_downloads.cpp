// The worker's downloads: each selected query's link clicked in the captured
// tab, its file waited for, an archive unpacked; what goes wrong with one
// query becomes a warning and marks the run as not complete.
#include "browser/browser_state.h"
#include "browser/pq/pq_scripts.h"
#include "browser/pq/pq_status.h"
#include "browser/pq/pq_worker.h"
#include "browser/script_eval.h"
#include "core/app.h"
#include "core/user_error.h"
#include "util/unicode_text.h"
#include "gpx/zip_extract.h"

#include <fmt/format.h>

#include <fstream>
#include <future>
#include <mutex>

namespace sorvane::browser::pq {

namespace fs = std::filesystem;

namespace {

// The worker's waiter for one download: registered for the tab (replacing an
// older one), withdrawn when the wait ends however it ends. Only the download
// handler holds its promise, so a waiter withdrawn elsewhere breaks the future.
class WaiterSlot {
public:
    // The strong reference to the promise moves into the shared slot and this object keeps a weak
    // one. Emptying the slot can therefore destroy the promise, which makes the future ready with
    // an error instead of leaving the wait hanging.
    WaiterSlot(BrowserState& state, uint64_t tab_id) : state_(state) {
        auto promise = std::make_shared<std::promise<PqDownloadOutcome>>();
        promise_ = promise;
        future = promise->get_future();
        auto& slot = state.downloads().pq_download_waiter;
        std::lock_guard lock(slot.mutex);
        slot.value = PqDownloadWaiter{std::move(promise), tab_id};
    }
    ~WaiterSlot() { withdraw(); }
    WaiterSlot(const WaiterSlot&) = delete;
    WaiterSlot& operator=(const WaiterSlot&) = delete;
    void withdraw() {
        // The lock keeps the promise alive during the call, so its address stays unique for the
        // comparison and a newer waiter in the slot is left alone. A second withdraw finds nothing
        // of its own to clear, so calling it before the destructor is harmless.
        if (const auto mine = promise_.lock()) clear_pq_download_waiter(state_, mine.get());
    }

    std::future<PqDownloadOutcome> future;

private:
    BrowserState& state_;
    std::weak_ptr<std::promise<PqDownloadOutcome>> promise_;  // expired: the slot no longer holds it
};

// The outcome, or none when the time limit passed or the waiter was withdrawn.
std::optional<PqDownloadOutcome> wait_for_outcome(const PqRun& run, std::future<PqDownloadOutcome>& future) {
    // The limit is measured on the run's clock, while the waiting is cut into short slices so that
    // a cancel is noticed between them.
    const auto deadline = run.clock().monotonic() + run.pacing.download_limit;
    for (;;) {
        run.check_cancel();
        const milliseconds slice = run.clock().pass_waiting(milliseconds(100));
        // A broken promise also counts as ready; get() then throws future_error, which becomes the
        // empty result.
        if (future.wait_for(slice) == std::future_status::ready) {
            try {
                return future.get();
            } catch (const std::future_error&) {
                return std::nullopt;  // withdrawn elsewhere
            }
        }
        // Tested after the wait, so an outcome that arrives during the last slice is still taken.
        if (run.clock().monotonic() > deadline) return std::nullopt;
    }
}

// Sorts one finished download into the import list and the cleanup list. Every warning here also
// clears all_queries_read, which later makes run_housekeeping leave the missing caches alone.
void add_download(const PqRun& run, const std::string& name, const PqDownloadOutcome& outcome, PqRunData& data) {
    auto warn = [&](std::string text) {
        data.summary.warnings.push_back(std::move(text));
        data.all_queries_read = false;
    };
    if (!outcome.success) {
        // A failed download can still have left a file behind. The error_code overload keeps a
        // failed removal from throwing and hiding the warning below.
        if (outcome.saved_path) {
            std::error_code ignored;
            fs::remove(*outcome.saved_path, ignored);
        }
        warn(fmt::format("Download von Pocket Query '{}' ist fehlgeschlagen.", name));
        return;
    }
    if (!outcome.saved_path) {
        warn(fmt::format("Download von Pocket Query '{}' lieferte keinen Dateipfad.", name));
        return;
    }
    // Counted as soon as there is a file, so an archive that later fails to unpack still counts as
    // downloaded.
    ++data.housekeeping.pqs_downloaded;
    const fs::path& path = *outcome.saved_path;
    if (!is_zip_file(path)) {
        // A plain file is the import source itself, so it has to stay until cleanup; an archive is
        // removed right after unpacking.
        data.cleanup.push_back(path);
        data.import_list.push_back({path, outcome.file_name, gpx::is_waypoints_gpx_name(outcome.file_name)});
        return;
    }
    // Lives outside the try so that the archive is removed below whether unpacking worked or not.
    std::optional<gpx::ZipExtraction> extraction;
    try {
        extraction = gpx::extract_gpx_from_zip(path, run.browser().downloads_dir());
    } catch (const UserError& e) {
        warn(fmt::format("Pocket Query '{}' konnte nicht entpackt werden: {}", name, e.what()));
    }
    std::error_code ignored;
    fs::remove(path, ignored);
    if (!extraction) return;
    if (extraction->entries.empty()) {
        warn(fmt::format("Pocket Query '{}' ({}) enthielt keine GPX-Dateien.", name, outcome.file_name));
        return;
    }
    // The folder stands for all its entries, since delete_paths removes recursively.
    data.cleanup.push_back(extraction->folder);
    for (const auto& entry : extraction->entries)
        data.import_list.push_back({entry.path, entry.name, gpx::is_waypoints_gpx_name(entry.name)});
}

}  // namespace

// With a null promise it clears whatever waiter is registered; otherwise only the one holding that
// very promise.
void clear_pq_download_waiter(BrowserState& state, const void* promise) {
    auto& slot = state.downloads().pq_download_waiter;
    std::lock_guard lock(slot.mutex);
    if (slot.value && (!promise || slot.value->sender.get() == promise)) slot.value.reset();
}

// Handles the queries strictly one after another because there is a single waiter slot. A failing
// query adds a warning and the loop goes on, so data can hold a partial result afterwards.
void download_pocket_queries(const PqRun& run, uint64_t tab_id, const std::string& label,
                             const std::vector<PqLink>& selected, PqRunData& data) {
    const std::size_t n = selected.size();
    for (std::size_t j = 1; j <= n; ++j) {
        const PqLink& link = selected[j - 1];
        run.check_cancel();
        PqStatus status{true, "downloading", j, n, link.name};
        emit_pq_status(run.app, status);

        // Registered before the click, because the download may start before the script's answer
        // is back.
        WaiterSlot waiter(run.browser(), tab_id);
        Json clicked;
        try {
            clicked = eval_in_tab(run.app, label, pq_link_click_script(link.href, link.abs_href), kLinkClickTimeoutMs);
        } catch (const UserError& e) {
            run.log(fmt::format("pq import click error for '{}': {}", link.name, e.what()));
        }
        // After a failed evaluation clicked is still null, so the type is tested before the value
        // is read.
        if (!(clicked.is_boolean() && clicked.get<bool>())) {
            waiter.withdraw();
            data.summary.warnings.push_back(fmt::format("Pocket Query '{}' konnte nicht angeklickt werden.", link.name));
            data.all_queries_read = false;
            continue;
        }
        run.log(fmt::format("pq import triggered download {}/{}: '{}'", j, n, link.name));
        const std::optional<PqDownloadOutcome> outcome = wait_for_outcome(run, waiter.future);
        // Withdrawn before the pause, so a file that turns up late is not credited to this query.
        waiter.withdraw();
        if (outcome) {
            add_download(run, link.name, *outcome, data);
        } else {
            data.summary.warnings.push_back(
                fmt::format("Zeitüberschreitung beim Herunterladen von Pocket Query '{}'.", link.name));
            data.all_queries_read = false;
        }
        if (j != n) run.pause(run.pacing.between_downloads);
    }
}

// The content decides when four bytes can be read: "PK" 3 4 starts an archive with entries, "PK" 5
// 6 an empty one. A text file called "a.zip" is thus no archive. The name counts only for shorter
// or unreadable files, and a bare ".zip" has no extension because its dot is at position 0.
bool is_zip_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    if (in && in.read(head, 4) && in.gcount() == 4)
        return head[0] == 'P' && head[1] == 'K' &&
               ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 && equals_ignoring_ascii_case(name.substr(dot + 1), "zip");
}

// Takes files and folders alike; a path that cannot be removed does not stop the others.
void delete_paths(const std::vector<fs::path>& paths) {
    for (const fs::path& path : paths) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
}

}  // namespace sorvane::browser::pq
