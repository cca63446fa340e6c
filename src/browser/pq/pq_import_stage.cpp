// The worker's import: each downloaded GPX file written under the lock on the
// collection the run began in while a reader thread parses it, as the plain
// import does; before a batch is written its codes are noted and the user's
// own caches dropped when asked. Then the housekeeping and the count in one
// hold. The descriptions the run queued are indexed by the background drainer
// afterwards: the housekeeping reads no index (its deletes take their queued
// rows with them, a move indexes the target's own queue).
#include "browser/pq/pq_status.h"
#include "browser/pq/pq_worker.h"
#include "core/app.h"
#include "core/app_settings.h"
#include "core/user_error.h"
#include "db/bulk_write_settings.h"
#include "db/db_status.h"
#include "db/fts/description_drainer.h"
#include "gpx/gpx_parser.h"
#include "gpx/streamed_write.h"
#include "db/caches/upsert/cache_upsert.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <algorithm>

namespace sorvane::browser::pq {

namespace {

inline constexpr const char* kSkipOwnWithoutNameWarning =
    "„Eigene Caches nicht aus den PQs importieren“ ist aktiviert, aber in den Einstellungen ist kein Cachername "
    "hinterlegt – eigene Caches konnten beim Import nicht herausgefiltert werden.";

std::optional<std::string> read_cacher_name(App& app) {
    std::optional<std::string> name;
    {
        auto state = app.state().lock();
        name = settings_from_config(state->config).cacher_name;
    }
    if (!name) return std::nullopt;
    std::string trimmed(trim_white_space(*name));
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// The codes of one file, kept aside until its write is done: a file that fails
// leaves none of them in the run's sets.
struct FileCodes {
    CodeSet seen, own;
};

const gpx::SavingProgress kNoProgress = [](std::size_t, std::size_t) {};

class DownloadedFiles {
public:
    DownloadedFiles(const PqRun& run, PqRunData& data, std::optional<std::string> cacher_name, OwnKey own_filter)
        : run_(run), data_(data), cacher_name_(std::move(cacher_name)), own_filter_(std::move(own_filter)) {}

    void import(const PqImportFile& file) {
        FileCodes codes;
        const gpx::BeforeBatchWrite before_batch = [&](std::vector<gpx::GpxCache>& caches) { take(caches, codes); };
        {
            auto state = run_.lock_collection();
            std::optional<gpx::StreamedFileWrite> written;
            try {
                written =
                    gpx::write_while_reading(*state->connection, file.path, cacher_name_, kNoProgress, before_batch);
            } catch (const gpx::GpxReadError& e) {
                return unreadable(file, e.what());
            }
            if (written) {
                merge(codes);
                add_caches(written->caches);
                write_waypoints(*state, written->waypoints);
                file_done(written->skipped);
                return;
            }
        }
        // The batches cannot read this file: it is read as one tree, outside the lock.
        codes = {};
        gpx::GpxReadResult records;
        try {
            records = gpx::read_gpx_file(file.path, cacher_name_);
        } catch (const std::exception& e) {
            return unreadable(file, e.what());
        }
        take(records.caches, codes);
        auto state = run_.lock_collection();
        if (!records.caches.empty()) {
            auto written = gpx::write_imported_caches(state->connection.get(), records.caches);
            add_caches(written);
        }
        merge(codes);
        write_waypoints(*state, records.waypoints);
        file_done(records.skipped);
    }

    const CodeSet& seen() const { return seen_; }
    std::size_t own_count() const { return own_codes_.size(); }

private:
    // Notes the codes (own caches are seen too), then drops the own caches.
    void take(std::vector<gpx::GpxCache>& caches, FileCodes& codes) const {
        for (const auto& cache : caches) codes.seen.insert(seen_code_form(cache.gc_code));
        if (!own_filter_) return;
        std::erase_if(caches, [&](const gpx::GpxCache& cache) {
            if (!is_own_cache(own_filter_, cache.owner, cache.placed_by)) return false;
            codes.own.insert(seen_code_form(cache.gc_code));
            return true;
        });
    }

    void merge(FileCodes& codes) {
        seen_.merge(codes.seen);
        own_codes_.merge(codes.own);
    }

    void unreadable(const PqImportFile& file, const std::string& error) {
        data_.summary.warnings.push_back(fmt::format("{}: {}", file.file_name, error));
        data_.all_queries_read = false;
    }

    void add_caches(gpx::CacheWriteResult& written) {
        auto& summary = data_.summary;
        summary.imported += written.counts.imported;
        summary.updated += written.counts.updated;
        summary.logs_imported += written.counts.logs_imported;
        summary.logs_updated += written.counts.logs_updated;
        append(summary.warnings, written.warnings);
    }

    // Without the waypoints of own caches: the cache files come first, so
    // every own code is known by the waypoint files.
    void write_waypoints(AppStateInner& state, std::vector<gpx::GpxWaypoint>& waypoints) {
        if (!own_codes_.empty())
            std::erase_if(waypoints, [&](const gpx::GpxWaypoint& waypoint) {
                return own_codes_.count(seen_code_form(waypoint.parent_gc_code)) > 0;
            });
        if (waypoints.empty()) return;
        auto written = gpx::write_imported_waypoints(state.connection.get(), waypoints);
        data_.summary.waypoints_imported += written.imported;
        data_.summary.waypoints_updated += written.updated;
        append(data_.summary.warnings, written.warnings);
    }

    void file_done(std::uint64_t skipped) {
        ++data_.summary.files_processed;
        data_.summary.skipped += skipped;
    }

    static void append(std::vector<std::string>& to, std::vector<std::string>& from) {
        for (auto& text : from) to.push_back(std::move(text));
    }

    const PqRun& run_;
    PqRunData& data_;
    const std::optional<std::string> cacher_name_;
    const OwnKey own_filter_;
    CodeSet seen_, own_codes_;
};

}  // namespace

void import_downloaded_files(const PqRun& run, PqRunData& data) {
    auto& summary = data.summary;
    emit_pq_status(run.app, PqStatus{true, "importing", data.housekeeping.pqs_downloaded,
                                     data.housekeeping.pqs_matched, ""});
    std::stable_sort(data.import_list.begin(), data.import_list.end(),
                     [](const PqImportFile& a, const PqImportFile& b) { return !a.waypoints && b.waypoints; });
    const auto cacher_name = read_cacher_name(run.app);
    OwnKey own_filter;
    if (run.settings.skip_own_caches_on_import) {
        if (!cacher_name) summary.warnings.push_back(kSkipOwnWithoutNameWarning);
        else own_filter = own_key_of(cacher_name);
    }
    const db::BulkWriteSettings bulk(run.app);
    DownloadedFiles files(run, data, cacher_name, own_filter);
    for (const PqImportFile& file : data.import_list) {
        run.check_cancel();
        files.import(file);
    }
    delete_paths(data.cleanup);
    data.cleanup.clear();

    auto state = run.lock_collection();
    // Its transactions wait for this hold to end.
    fts::description_drainer(run.app).start_if_pending(*state);
    data.housekeeping.skipped_own_count = files.own_count();
    run_housekeeping(*state, HousekeepingInput{run.settings, files.seen(), cacher_name, data.all_queries_read},
                     data.housekeeping, summary.warnings);
    summary.total_in_db = db::count_caches(*state);
    summary.housekeeping = housekeeping_result_json(data.housekeeping);
}

}  // namespace sorvane::browser::pq
