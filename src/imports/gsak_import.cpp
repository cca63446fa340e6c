/*
 * Reads the whole GSAK file into memory, then writes its caches and waypoints through the
 * collection's connection and builds the summary from the writers' counts. A failing read throws
 * before anything is written. The writes, the start of the description indexing and the final
 * count share one hold of the state lock.
 */
#include "imports/gsak_import.h"

#include "core/app.h"
#include "core/transfer_progress.h"
#include "db/db_status.h"
#include "db/bulk_write_settings.h"
#include "db/caches/upsert/cache_upsert.h"
#include "imports/gsak_reader.h"
#include "util/unicode_text.h"
#include "db/fts/description_drainer.h"

namespace sorvane::imports {
namespace {

// The label goes into the progress steps, so an empty or non-UTF-8 file name is replaced by a
// fixed text.
std::string gsak_label(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && is_valid_utf8(name) ? name : "GSAK sqlite.db3";
}

// Moves the strings out of from, whose contents must not be used afterwards.
void append(std::vector<std::string>& to, std::vector<std::string>& from) {
    for (std::string& text : from) to.push_back(std::move(text));
}

}  // namespace

ImportSummary import_gsak(App& app, const std::filesystem::path& path) {
    const std::string label = gsak_label(path);
    TransferProgressEmitter progress(app, TransferKind::Import);
    progress.step("reading", 0, 0, label);
    GsakReadResult read = read_gsak_database(path);

    // Declared before the lock and so destroyed after it is released; it spans both write steps.
    const db::BulkWriteSettings bulk(app);
    ImportSummary summary;
    summary.files_processed = 1;
    summary.skipped = read.skipped;
    auto state = app.state().lock();
    if (!read.caches.empty()) {
        const std::uint64_t total = read.caches.size();
        gpx::CacheWriteResult written = gpx::write_imported_caches(
            state->connection.get(), read.caches, [&](std::size_t done) { progress.step("saving", done, total, label); });
        summary.imported = written.counts.imported;
        summary.updated = written.counts.updated;
        summary.logs_imported = written.counts.logs_imported;
        summary.logs_updated = written.counts.logs_updated;
        // The upsert leaves a log stored for another cache where it is; say so.
        append(summary.warnings, written.warnings);
    }
    if (!read.waypoints.empty()) {
        progress.step("finalizing", 0, 0, label);
        gpx::WaypointWriteResult written = gpx::write_imported_waypoints(state->connection.get(), read.waypoints);
        summary.waypoints_imported = written.imported;
        summary.waypoints_updated = written.updated;
        append(summary.warnings, written.warnings);
    }
    fts::description_drainer(app).start_if_pending(*state);
    // Counted before the lock is released, so the total belongs to the state this import left.
    summary.total_in_db = db::count_caches(*state);
    return summary;
}

}  // namespace sorvane::imports
