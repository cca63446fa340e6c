/*
 * Loads complete caches by scanning four tables in batches of distinct codes and collecting the
 * rows in one slot per code. The scans run in turn on a single connection, or at the same time
 * when each table has its own. Once all scans have ended, the slots are turned into the answer in
 * the caller's order, and only then are counts and log summaries computed, since they need the
 * full row lists. Read transactions opened here stay open across all batches.
 */
#include "db/caches/full_caches.h"

#include "db/caches/cache_rows.h"
#include "db/caches/keyed_batches.h"
#include "db/caches/log_summary.h"
#include "db/caches/row_scan.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

namespace sorvane::caches {

namespace {

// What the scans found for one distinct code. Each table's scan writes only
// its own fields, so the four may run at the same time.
struct Slot {
    bool found = false;
    bool cache_unreadable = false;
    bool attribute_unreadable = false;
    bool log_unreadable = false;
    // Kept as text rather than thrown during the scan, so that the failure reported follows the
    // caller's list and not the order in which rows were read.
    std::optional<std::string> waypoint_failure;
    FullCache cache;

    // As the detail loader refuses it: its cache, an attribute or a log row.
    bool unreadable() const { return cache_unreadable || attribute_unreadable || log_unreadable; }
};

enum class Table { Caches, Attributes, Logs, Waypoints };
constexpr std::array<Table, 4> kTables{Table::Caches, Table::Attributes, Table::Logs, Table::Waypoints};

db::Statement prepare_table(db::Connection& conn, Table table) {
    switch (table) {
        case Table::Caches:
            return prepare_or_fail(conn, KeyedBatches::batch_sql(kCacheDetailColumns, "c.gc_code"),
                                   "Fehler beim Laden der Caches: {}");
        case Table::Attributes:
            // Ties of the attribute order keep the order of the code's index.
            return prepare_or_fail(conn,
                                   KeyedBatches::batch_sql(kCacheAttributeSelect, "gc_code",
                                                           std::string(kCacheAttributeOrder) + ", attribute_id ASC"),
                                   "Fehler beim Laden der Attribute: {}");
        case Table::Logs:
            return prepare_or_fail(conn, KeyedBatches::batch_sql(kCacheLogSelect, "gc_code", kCacheLogOrder),
                                   "Fehler beim Laden der Logs: {}");
        // Leaves the switch for the return below it, which serves the waypoints and gives the
        // function a result on every path.
        case Table::Waypoints: break;
    }
    return prepare_or_fail(conn, KeyedBatches::batch_sql(kWaypointSelect, "parent_gc_code", kWaypointOrder),
                           "Fehler beim Laden der Wegpunkte: {}");
}

// Steps one batch of one table; a row the reader refuses is handed to
// `refused` with the error, a failing step fails the load with `step_text`.
template <class Read, class Refused>
void scan_batch(const KeyedBatches& keys, db::Statement& st, size_t batch, int key_column, const char* step_text,
                Read&& read, Refused&& refused) {
    try {
        keys.scan(st, batch, key_column, [&](size_t k, const db::Statement& row) {
            // The inner catch confines a reader's error to its own row, so the scan goes on with
            // the next one. Errors from stepping arise outside it and reach the outer catch, which
            // ends the load.
            try {
                read(k, row);
            } catch (const db::SqliteError& e) {
                refused(k, e);
            }
        });
    } catch (const db::SqliteError& e) {
        fail_with(step_text, e);
    }
}

void read_batch(const KeyedBatches& keys, Table table, db::Statement& st, size_t batch, std::vector<Slot>& slots) {
    switch (table) {
        case Table::Caches:
            scan_batch(
                keys, st, batch, 1, "Fehler beim Auslesen der Caches: {}",
                [&](size_t k, const db::Statement& row) {
                    // Set before the row is read, so a row that is refused still counts as
                    // present.
                    slots[k].found = true;
                    read_cache_row_into(row, slots[k].cache.record);
                },
                [&](size_t k, const db::SqliteError&) { slots[k].cache_unreadable = true; });
            return;
        case Table::Attributes:
            scan_batch(
                keys, st, batch, 1, "Fehler beim Auslesen der Attribute: {}",
                [&](size_t k, const db::Statement& row) { slots[k].cache.attributes.push_back(read_cache_attribute(row)); },
                [&](size_t k, const db::SqliteError&) { slots[k].attribute_unreadable = true; });
            return;
        case Table::Logs:
            scan_batch(
                keys, st, batch, 2, "Fehler beim Auslesen der Logs: {}",
                [&](size_t k, const db::Statement& row) { slots[k].cache.logs.push_back(read_cache_log(row)); },
                [&](size_t k, const db::SqliteError&) { slots[k].log_unreadable = true; });
            return;
        case Table::Waypoints:
            scan_batch(
                keys, st, batch, 2, "Fehler beim Auslesen der Wegpunkte: {}",
                [&](size_t k, const db::Statement& row) { slots[k].cache.waypoints.push_back(read_waypoint_row(row)); },
                [&](size_t k, const db::SqliteError& e) {
                    // Only the first bad waypoint of a code is kept; later ones do not replace its
                    // text.
                    if (!slots[k].waypoint_failure) slots[k].waypoint_failure = fmt::format("Zeilenfehler: {}", e.what());
                });
            return;
    }
}

// Begins a read transaction unless one is open, so that every batch reads
// the same state.
void begin_read(db::Connection& conn, std::optional<db::Transaction>& read) {
    // SQLite does not nest transactions, so one the caller already holds is used as it is and left
    // for the caller to end.
    if (conn.in_transaction()) return;
    try {
        read.emplace(conn);
    } catch (const db::SqliteError& e) {
        fail_with("Fehler beim Laden der Caches: {}", e);
    }
}

// The counts, the attribute references and the log summary, as the detail
// loader attaches them.
void complete_record(FullCache& cache) {
    CacheRecord& record = cache.record;
    record.waypoint_count = cache.waypoints.size();
    record.attribute_count = cache.attributes.size();
    // The references are rebuilt from the loaded attribute rows, so anything already in the list
    // is dropped first.
    record.attributes.clear();
    record.attributes.reserve(cache.attributes.size());
    for (const auto& a : cache.attributes) record.attributes.push_back({a.attribute_id, a.inc});
    LogSummary summary;
    for (const auto& l : cache.logs) tally_log(summary, l.log_date, l.log_type, l.finder);
    attach_log_summary(record, std::move(summary));
}

}  // namespace

std::vector<FullCache> load_full_caches(const std::array<db::Connection*, 4>& tables,
                                        const std::vector<std::string>& codes, const FullCacheProgress& progress) {
    const KeyedBatches keys(codes);
    std::vector<size_t> key_of(codes.size());
    std::vector<size_t> uses(keys.keys().size(), 0);
    // Maps each listing to its distinct key and counts the listings per key. For the codes A, B, A
    // the first and third entries of key_of are equal, and uses holds 2 for A and 1 for B.
    for (size_t i = 0; i < codes.size(); ++i) ++uses[key_of[i] = keys.index_of(codes[i])];
    std::vector<Slot> slots(keys.keys().size());
    // This one comparison decides for all four tables, so callers pass either the same connection
    // four times or four different ones.
    const bool apart = tables[1] != tables[0];

    // Batches every table has read, for the progress.
    std::array<std::atomic<size_t>, 4> batches_done{};
    size_t reported_batches = 0, loaded = 0;
    // A batch counts once the slowest table has read it: with 3, 2, 4 and 2 batches done, the
    // minimum is 2 and batches 0 and 1 are added. Listings are counted through uses, so repeated
    // codes count repeatedly and codes without a cache count too. The two running totals are not
    // atomic, so this must never run on two threads at once.
    const auto report = [&] {
        size_t done = keys.batch_count();
        for (const auto& d : batches_done) done = std::min(done, d.load());
        for (; reported_batches < done; ++reported_batches)
            for (size_t k = keys.batch_begin(reported_batches); k < keys.batch_end(reported_batches); ++k) loaded += uses[k];
        if (progress && done > 0) progress(loaded);
    };

    std::array<std::optional<db::Transaction>, 4> reads;
    // Declared after the transactions and therefore destroyed before them, so the statements are
    // finalized before the reads end. Entry t belongs to kTables[t] and tables[t].
    std::vector<db::Statement> statements;
    for (size_t t = 0; t < kTables.size(); ++t) {
        // On a shared connection the first table's transaction covers the other three.
        if (t == 0 || apart) begin_read(*tables[t], reads[t]);
        statements.push_back(prepare_table(*tables[t], kTables[t]));
    }
    if (!apart) {
        for (size_t batch = 0; batch < keys.batch_count(); ++batch) {
            for (size_t t = 0; t < kTables.size(); ++t) {
                read_batch(keys, kTables[t], statements[t], batch, slots);
                batches_done[t] = batch + 1;
            }
            report();
        }
    } else {
        // Each table on its own thread; this one reads the cache rows and tells the progress.
        scan_tables_at_once(kTables.size(), [&](size_t t) {
            for (size_t batch = 0; batch < keys.batch_count(); ++batch) {
                // The threads share the slots without a lock. That holds because the vector is not
                // resized during the scans and each table writes different fields of a slot.
                read_batch(keys, kTables[t], statements[t], batch, slots);
                batches_done[t] = batch + 1;
                if (t == 0) report();
            }
        });
        // The first table may finish while others are still reading, so its last report can fall
        // short; this one brings in the remaining batches.
        report();
    }

    std::vector<FullCache> out;
    out.reserve(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        Slot& slot = slots[key_of[i]];
        // Tested before the waypoint failure, so a code that is skipped anyway cannot make the
        // load fail.
        if (!slot.found || slot.unreadable()) continue;
        if (slot.waypoint_failure) throw UserError(*slot.waypoint_failure);
        // The last listing of a code takes the loaded cache, earlier ones a copy.
        if (--uses[key_of[i]] == 0) {
            complete_record(slot.cache);
            out.push_back(std::move(slot.cache));
        } else {
            out.push_back(slot.cache);
            complete_record(out.back());
        }
    }
    return out;
}

std::vector<FullCache> load_full_caches(db::Connection& conn, const std::vector<std::string>& codes,
                                        const FullCacheProgress& progress) {
    return load_full_caches({&conn, &conn, &conn, &conn}, codes, progress);
}

}  // namespace sorvane::caches
