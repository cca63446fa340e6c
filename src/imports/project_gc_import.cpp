/*
 * Merges the rows of a parsed CSV file into caches already stored and answers with counts. The
 * file is read and parsed before the state lock is taken, so a slow or faulty file doesn't hold
 * the lock. One transaction then covers all rows: CsvWriter looks up each code, merges the row
 * into the stored state and writes only what changed. A failing statement throws out of the loop
 * before the commit is reached. After the commit come the description drainer, the total and the
 * summary.
 */
#include "imports/project_gc_import.h"

#include "core/app.h"
#include "core/transfer_progress.h"
#include "core/user_error.h"
#include "db/caches/listing_states.h"
#include "db/db_status.h"
#include "imports/project_gc_csv.h"
#include "util/bounded_file.h"
#include "util/unicode_text.h"
#include "db/fts/description_drainer.h"

#include <fmt/format.h>

#include <optional>
#include <set>
#include <unordered_map>

namespace sorvane::imports {
namespace {

// The sets count caches, the numbers count events. Two rows for one cache with 5 and then 7
// favourite points, both new to it, give one updated id but an fp of 2; not_in_db likewise counts
// rows, repeated codes included.
struct Counts {
    std::set<std::int64_t> matched, updated;
    std::uint64_t fp = 0, archived = 0, disabled = 0, found = 0, not_in_db = 0;
};

// Runs the step and turns an SqliteError into a UserError; other exceptions pass through. The text
// needs one {} for the SQLite message and is checked only at run time, as it arrives as a
// parameter.
template <class Step>
auto or_fail(const char* text, Step&& step) {
    try {
        return step();
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format(fmt::runtime(text), e.what()));
    }
}

class CsvWriter {
public:
    // Built through a static function because a failure while preparing must be translated before
    // any member exists.
    explicit CsvWriter(db::Connection& conn) : states_(prepared(conn)) {}

    void write(const ProjectGcCsvRow& row, Counts& counts) {
        const std::optional<caches::ListingState> stored = find(row.gc_code);
        if (!stored) {
            ++counts.not_in_db;
            return;
        }
        counts.matched.insert(stored->id);
        caches::ListingState next = *stored;
        bool changed = false;
        // An absent count leaves the stored one alone; it never clears it.
        if (row.favorite_points && next.favorite_points != row.favorite_points) {
            next.favorite_points = row.favorite_points;
            ++counts.fp;
            changed = true;
        }
        // Archived wins when a row carries both marks. The test fails once the cache is archived
        // and unavailable, so importing the same file again counts no change. A row with neither
        // mark leaves both flags as stored.
        if (row.archived && (next.available || !next.archived)) {
            next.archived = true;
            next.available = false;
            ++counts.archived;
            changed = true;
        } else if (!row.archived && row.disabled && (next.available || next.archived)) {
            // Kept as the rule stands: a disabled mark also takes an archived cache off archived.
            next.archived = false;
            next.available = false;
            ++counts.disabled;
            changed = true;
        }
        // Found is only ever set: a row without the mark doesn't take it back.
        if (row.found && !next.found) {
            next.found = true;
            ++counts.found;
            changed = true;
        }
        if (!changed) return;
        try {
            states_.write(next);
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Fehler beim Aktualisieren von {}: {}", row.gc_code, e.what()));
        }
        counts.updated.insert(next.id);
    }

private:
    static caches::ListingStates prepared(db::Connection& conn) {
        try {
            return caches::ListingStates(conn);
        } catch (const caches::ListingStates::PrepareError& e) {
            throw UserError(fmt::format(fmt::runtime(e.update ? "CSV-Update fehlgeschlagen: {}" : "CSV-Abfrage fehlgeschlagen: {}"), e.what()));
        }
    }

    // Any letter case matches; a code stored in upper case comes first.
    std::optional<caches::ListingState> find(const std::string& code) {
        try {
            return states_.find(code);
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Fehler beim Prüfen von {}: {}", code, e.what()));
        }
    }

    caches::ListingStates states_;
};

std::string csv_label(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    // A file name that isn't valid UTF-8 is replaced by a fixed label, as the label goes out with
    // the progress steps.
    return !name.empty() && is_valid_utf8(name) ? name : "Project-GC CSV";
}

}  // namespace

Json import_project_gc_csv(App& app, const std::filesystem::path& path) {
    const std::string label = csv_label(path);
    TransferProgressEmitter progress(app, TransferKind::Import);
    progress.step("reading", 0, 0, label);
    std::string bytes;
    try {
        bytes = read_bounded_regular_file(path);
    } catch (const BoundedFileError& e) {
        throw UserError(fmt::format("CSV-Datei konnte nicht gelesen werden: {}", e.what()));
    }
    const ProjectGcCsvRead read = read_project_gc_csv(bytes);
    bytes.clear();

    const std::uint64_t rows = read.rows.size();
    // Held until the function returns, so the writes, the drainer start and the total all see the
    // same active collection.
    auto state = app.state().lock();
    progress.step("saving", 0, rows, label);
    db::Connection& conn = state->require_connection(kNoActiveDbLong);
    Counts counts;
    {
        // Optional so that BEGIN can run inside or_fail while the transaction itself outlives that
        // lambda.
        std::optional<db::Transaction> transaction;
        or_fail("CSV-Transaktion fehlgeschlagen: {}", [&] { transaction.emplace(conn, "BEGIN DEFERRED"); });
        {
            // The inner block ends the writer, and with it its ListingStates, before the commit
            // runs.
            CsvWriter writer(conn);
            for (const ProjectGcCsvRow& row : read.rows) writer.write(row, counts);
        }
        or_fail("CSV-Transaktion konnte nicht gespeichert werden: {}", [&] { transaction->commit(); });
    }
    fts::description_drainer(app).start_if_pending(*state);
    const std::uint64_t total = db::count_caches(*state);
    progress.step("saving", rows, rows, label);

    Json summary = Json::object();
    summary["filesProcessed"] = 1;
    // Only rows with a usable code; the others appear under "skipped".
    summary["rowsRead"] = rows;
    summary["matchedInDb"] = counts.matched.size();
    summary["updated"] = counts.updated.size();
    summary["fpUpdated"] = counts.fp;
    summary["archivedUpdated"] = counts.archived;
    summary["disabledUpdated"] = counts.disabled;
    summary["foundUpdated"] = counts.found;
    summary["notInDb"] = counts.not_in_db;
    summary["skipped"] = read.skipped;
    summary["totalInDb"] = total;
    summary["warnings"] = read.warnings;
    return summary;
}

}  // namespace sorvane::imports
