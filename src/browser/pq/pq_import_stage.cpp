// The worker's import: every downloaded GPX file read outside the lock, its
// codes seen, the user's own caches dropped when asked, its caches and
// waypoints written under the lock on the collection the run began in; then
// the housekeeping and the count in one hold. The descriptions the run queued
// are indexed by the background drainer afterwards: the housekeeping reads
// no index (its deletes take their queued rows with them, a move indexes the
// target's own queue).
#include "browser/pq/pq_status.h"
#include "browser/pq/pq_worker.h"
#include "core/app.h"
#include "core/app_settings.h"
#include "core/user_error.h"
#include "db/bulk_write_settings.h"
#include "db/db_status.h"
#include "db/fts/description_drainer.h"
#include "gpx/gpx_parser.h"
#include "db/caches/upsert/cache_upsert.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <future>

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

// Removes the own caches (their codes join `own_codes`), then the waypoints of any own cache.
void filter_own(gpx::GpxReadResult& records, const OwnKey& own, CodeSet& own_codes) {
    std::erase_if(records.caches, [&](const gpx::GpxCache& cache) {
        if (!is_own_cache(own, cache.owner, cache.placed_by)) return false;
        own_codes.insert(seen_code_form(cache.gc_code));
        return true;
    });
    std::erase_if(records.waypoints, [&](const gpx::GpxWaypoint& waypoint) {
        return own_codes.count(seen_code_form(waypoint.parent_gc_code)) > 0;
    });
}

struct ReadFile {
    gpx::GpxReadResult records;
    std::optional<std::string> error;
};

std::future<ReadFile> read_in_turn(const PqImportFile& file, const std::optional<std::string>& cacher_name) {
    return std::async(std::launch::async, [path = file.path, cacher_name] {
        ReadFile read;
        try {
            read.records = gpx::read_gpx_file(path, cacher_name);
        } catch (const UserError& e) {
            read.error = e.what();
        } catch (const std::exception& e) {
            read.error = e.what();
        }
        return read;
    });
}

void append(std::vector<std::string>& to, std::vector<std::string>& from) {
    for (auto& text : from) to.push_back(std::move(text));
}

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
    CodeSet seen, own_codes;
    // The next file is read while this one is written.
    std::future<ReadFile> next;
    if (!data.import_list.empty()) next = read_in_turn(data.import_list[0], cacher_name);
    for (std::size_t i = 0; i < data.import_list.size(); ++i) {
        const PqImportFile& file = data.import_list[i];
        ReadFile read = next.get();
        if (i + 1 < data.import_list.size()) next = read_in_turn(data.import_list[i + 1], cacher_name);
        run.check_cancel();
        if (read.error) {
            summary.warnings.push_back(fmt::format("{}: {}", file.file_name, *read.error));
            data.all_queries_read = false;
            continue;
        }
        gpx::GpxReadResult& records = read.records;
        for (const auto& cache : records.caches) seen.insert(seen_code_form(cache.gc_code));
        if (own_filter) filter_own(records, own_filter, own_codes);

        auto state = run.lock_collection();
        if (!records.caches.empty()) {
            auto written = gpx::write_imported_caches(state->connection.get(), records.caches);
            summary.imported += written.counts.imported;
            summary.updated += written.counts.updated;
            summary.logs_imported += written.counts.logs_imported;
            summary.logs_updated += written.counts.logs_updated;
            append(summary.warnings, written.warnings);
        }
        if (!records.waypoints.empty()) {
            auto written = gpx::write_imported_waypoints(state->connection.get(), records.waypoints);
            summary.waypoints_imported += written.imported;
            summary.waypoints_updated += written.updated;
            append(summary.warnings, written.warnings);
        }
        ++summary.files_processed;
        summary.skipped += records.skipped;
    }
    delete_paths(data.cleanup);
    data.cleanup.clear();

    auto state = run.lock_collection();
    // Its transactions wait for this hold to end.
    fts::description_drainer(run.app).start_if_pending(*state);
    data.housekeeping.skipped_own_count = own_codes.size();
    run_housekeeping(*state, HousekeepingInput{run.settings, seen, cacher_name, data.all_queries_read},
                     data.housekeeping, summary.warnings);
    summary.total_in_db = db::count_caches(*state);
    summary.housekeeping = housekeeping_result_json(data.housekeeping);
}

}  // namespace sorvane::browser::pq
