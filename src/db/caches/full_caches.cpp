#include "db/caches/full_caches.h"

#include "db/caches/cache_rows.h"
#include "db/caches/keyed_batches.h"
#include "db/caches/log_summary.h"
#include "db/caches/row_scan.h"

#include <fmt/format.h>

#include <optional>

namespace sorvane::caches {

namespace {

// What the scans found for one distinct code.
struct Slot {
    bool found = false;
    bool unreadable = false;  // the cache, an attribute or a log row refused
    std::optional<std::string> waypoint_failure;
    FullCache cache;
};

struct BatchStatements {
    db::Statement caches, attributes, logs, waypoints;
};

BatchStatements prepare_statements(db::Connection& conn) {
    // Ties of the attribute order keep the order of the code's index.
    const std::string attribute_order = std::string(kCacheAttributeOrder) + ", attribute_id ASC";
    return BatchStatements{
        prepare_or_fail(conn, KeyedBatches::batch_sql(kCacheDetailColumns, "c.gc_code"),
                        "Fehler beim Laden der Caches: {}"),
        prepare_or_fail(conn, KeyedBatches::batch_sql(kCacheAttributeSelect, "gc_code", attribute_order),
                        "Fehler beim Laden der Attribute: {}"),
        prepare_or_fail(conn, KeyedBatches::batch_sql(kCacheLogSelect, "gc_code", kCacheLogOrder),
                        "Fehler beim Laden der Logs: {}"),
        prepare_or_fail(conn, KeyedBatches::batch_sql(kWaypointSelect, "parent_gc_code", kWaypointOrder),
                        "Fehler beim Laden der Wegpunkte: {}"),
    };
}

// Steps one batch of one table; a row the reader refuses is handed to
// `refused` with the error, a failing step fails the load with `step_text`.
template <class Read, class Refused>
void scan_batch(const KeyedBatches& keys, db::Statement& st, size_t batch, int key_column, const char* step_text,
                Read&& read, Refused&& refused) {
    try {
        keys.scan(st, batch, key_column, [&](size_t k, const db::Statement& row) {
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

void read_batch(const KeyedBatches& keys, BatchStatements& s, size_t batch, std::vector<Slot>& slots) {
    auto unreadable = [&](size_t k, const db::SqliteError&) { slots[k].unreadable = true; };
    scan_batch(
        keys, s.caches, batch, 1, "Fehler beim Auslesen der Caches: {}",
        [&](size_t k, const db::Statement& row) {
            slots[k].found = true;
            read_cache_row_into(row, slots[k].cache.record);
        },
        unreadable);
    scan_batch(
        keys, s.attributes, batch, 1, "Fehler beim Auslesen der Attribute: {}",
        [&](size_t k, const db::Statement& row) { slots[k].cache.attributes.push_back(read_cache_attribute(row)); },
        unreadable);
    scan_batch(
        keys, s.logs, batch, 2, "Fehler beim Auslesen der Logs: {}",
        [&](size_t k, const db::Statement& row) { slots[k].cache.logs.push_back(read_cache_log(row)); },
        unreadable);
    scan_batch(
        keys, s.waypoints, batch, 2, "Fehler beim Auslesen der Wegpunkte: {}",
        [&](size_t k, const db::Statement& row) { slots[k].cache.waypoints.push_back(read_waypoint_row(row)); },
        [&](size_t k, const db::SqliteError& e) {
            if (!slots[k].waypoint_failure) slots[k].waypoint_failure = fmt::format("Zeilenfehler: {}", e.what());
        });
}

// The counts, the attribute references and the log summary, as the detail
// loader attaches them.
void complete_record(FullCache& cache) {
    CacheRecord& record = cache.record;
    record.waypoint_count = cache.waypoints.size();
    record.attribute_count = cache.attributes.size();
    record.attributes.clear();
    record.attributes.reserve(cache.attributes.size());
    for (const auto& a : cache.attributes) record.attributes.push_back({a.attribute_id, a.inc});
    LogSummary summary;
    for (const auto& l : cache.logs) tally_log(summary, l.log_date, l.log_type, l.finder);
    attach_log_summary(record, std::move(summary));
}

}  // namespace

std::vector<FullCache> load_full_caches(db::Connection& conn, const std::vector<std::string>& codes,
                                        const FullCacheProgress& progress) {
    const KeyedBatches keys(codes);
    std::vector<size_t> key_of(codes.size());
    std::vector<size_t> uses(keys.keys().size(), 0);
    for (size_t i = 0; i < codes.size(); ++i) ++uses[key_of[i] = keys.index_of(codes[i])];

    // One read transaction, so that every batch reads the same state.
    std::optional<db::Transaction> read;
    if (!conn.in_transaction()) {
        try {
            read.emplace(conn);
        } catch (const db::SqliteError& e) {
            fail_with("Fehler beim Laden der Caches: {}", e);
        }
    }
    BatchStatements statements = prepare_statements(conn);
    std::vector<Slot> slots(keys.keys().size());
    size_t loaded = 0;
    for (size_t batch = 0; batch < keys.batch_count(); ++batch) {
        read_batch(keys, statements, batch, slots);
        for (size_t k = keys.batch_begin(batch); k < keys.batch_end(batch); ++k) {
            if (slots[k].found && !slots[k].unreadable) complete_record(slots[k].cache);
            loaded += uses[k];
        }
        if (progress) progress(loaded);
    }

    std::vector<FullCache> out;
    out.reserve(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        Slot& slot = slots[key_of[i]];
        if (!slot.found || slot.unreadable) continue;
        if (slot.waypoint_failure) throw UserError(*slot.waypoint_failure);
        // The last listing of a code takes the loaded cache, earlier ones a copy.
        if (--uses[key_of[i]] == 0) out.push_back(std::move(slot.cache));
        else out.push_back(slot.cache);
    }
    return out;
}

}  // namespace sorvane::caches
