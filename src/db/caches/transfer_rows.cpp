#include "db/caches/transfer_rows.h"

#include "db/caches/column_reading.h"
#include "db/caches/keyed_batches.h"
#include "db/snapshot_readers.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace sorvane::caches {

namespace {

enum class Col { Text, OptText, Real, OptReal, Int, OptInt };
using C = Col;

constexpr std::array<Col, 40> kCacheKinds{
    C::Text,    C::OptText, C::Text,    C::Text,    C::Text,    C::OptReal, C::OptReal, C::OptInt,
    C::Real,    C::Real,    C::Int,     C::OptReal, C::OptReal, C::OptText, C::OptText, C::OptText,
    C::OptText, C::OptText, C::OptText, C::Int,     C::Int,     C::Int,     C::OptText, C::OptText,
    C::Int,     C::OptText, C::Int,     C::OptText, C::OptText, C::OptText, C::OptText, C::OptText,
    C::OptText, C::OptText, C::OptText, C::Text,    C::OptReal, C::OptInt,  C::Int,     C::OptText};
constexpr std::array<Col, 10> kWaypointKinds{C::Text, C::Text, C::Text,    C::Text,    C::Text,
                                             C::Real, C::Real, C::OptText, C::OptText, C::Text};
constexpr std::array<Col, 3> kAttributeKinds{C::Int, C::Int, C::Text};
constexpr std::array<Col, 10> kLogKinds{C::Text, C::Text, C::Text, C::Text,    C::Text,
                                        C::OptText, C::Text, C::Int, C::OptReal, C::OptReal};

constexpr size_t kImportedAtColumn = 35;

SqlValue read_value(const db::Statement& st, int col, Col kind) {
    switch (kind) {
        case Col::Text: return read_text(st, col);
        case Col::Real: return read_real(st, col);
        case Col::Int: return read_integer(st, col);
        case Col::OptText:
            if (auto v = read_opt_text(st, col)) return std::move(*v);
            return {};
        case Col::OptReal:
            if (auto v = read_opt_real(st, col)) return *v;
            return {};
        case Col::OptInt:
            if (auto v = read_opt_integer(st, col)) return *v;
            return {};
    }
    return {};
}

SqlRow read_row(const db::Statement& st, std::span<const Col> kinds) {
    SqlRow row;
    row.reserve(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) row.push_back(read_value(st, static_cast<int>(i), kinds[i]));
    return row;
}

db::Statement prepare_or_fail(db::Connection& conn, const std::string& sql, const char* failure) {
    try {
        return conn.prepare(sql);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format(fmt::runtime(failure), e.what()));
    }
}

// The four tables of a load, in the order a cache's reading meets them (and
// its failures rank).
enum Table : size_t { kCacheTable, kWaypointTable, kAttributeTable, kLogTable, kTableCount };

// The batched statements, each on the connection that reads its table. Each
// child table comes in the order of the code's index, as a lookup of one code
// reads it; the key stands after the copied columns where their list lacks it.
struct SourceQueries {
    std::array<db::Statement, kTableCount> batched;
    std::array<int, kTableCount> key_column{0, 1, 3, 1};
    db::Statement any_case;  // one cache row by its code in any letter case
};

SourceQueries prepare_source_queries(const std::array<db::Connection*, kTableCount>& tables) {
    const std::string cache_select = fmt::format("SELECT {} FROM caches", kCacheColumns);
    return SourceQueries{
        {
            prepare_or_fail(*tables[kCacheTable], KeyedBatches::batch_sql(cache_select, "gc_code"),
                            "Quellabfrage fehlgeschlagen: {}"),
            prepare_or_fail(*tables[kWaypointTable],
                            KeyedBatches::batch_sql(fmt::format("SELECT {} FROM waypoints", kWaypointColumns),
                                                    "parent_gc_code", "id"),
                            "Wegpunktabfrage fehlgeschlagen: {}"),
            prepare_or_fail(*tables[kAttributeTable],
                            KeyedBatches::batch_sql(
                                fmt::format("SELECT {}, gc_code FROM cache_attributes", kAttributeColumns), "gc_code",
                                "attribute_id"),
                            "Attributabfrage fehlgeschlagen: {}"),
            prepare_or_fail(*tables[kLogTable],
                            KeyedBatches::batch_sql(fmt::format("SELECT {} FROM cache_logs", kLogColumns), "gc_code",
                                                    "log_date DESC, id DESC"),
                            "Logabfrage fehlgeschlagen: {}"),
        },
        {0, 1, 3, 1},
        prepare_or_fail(*tables[kCacheTable], cache_select + " WHERE gc_code = ?1 COLLATE NOCASE",
                        "Quellabfrage fehlgeschlagen: {}"),
    };
}

// One requested code while it loads: its cache (the row empty until found)
// and, per table, the first failure that names it; the tables may be read at
// the same time, each writing only its own part.
struct Loading {
    TransferCache cache;
    std::array<std::optional<std::string>, kTableCount> failures;

    const std::optional<std::string>* first_failure() const {
        for (const auto& f : failures)
            if (f) return &f;
        return nullptr;
    }
    // Child rows read under a code that turned out to name no cache.
    void forget_children() {
        cache.waypoints.clear();
        cache.attributes.clear();
        cache.logs.clear();
        for (size_t t = kWaypointTable; t < kTableCount; ++t) failures[t].reset();
    }
};

void take_row(Table table, TransferCache& c, const db::Statement& row) {
    switch (table) {
        case kCacheTable: c.cache = read_row(row, kCacheKinds); return;
        case kWaypointTable: c.waypoints.push_back(read_row(row, kWaypointKinds)); return;
        case kAttributeTable: c.attributes.push_back(read_row(row, kAttributeKinds)); return;
        case kLogTable: c.logs.push_back(read_row(row, kLogKinds)); return;
        case kTableCount: return;
    }
}

// Steps every batch of one table into the loadings; a row that cannot be
// read is the failure of its code, a failing step that of the batch's first
// code. `after_batch` is told the keys done.
void scan_table(Table table, const KeyedBatches& keys, SourceQueries& q,
                const std::function<Loading&(size_t key)>& loading_of,
                const std::function<void(size_t keys_done)>& after_batch = {}) {
    db::Statement& st = q.batched[table];
    for (size_t batch = 0; batch < keys.batch_count(); ++batch) {
        try {
            keys.scan(st, batch, q.key_column[table], [&](size_t k, const db::Statement& row) {
                Loading& l = loading_of(k);
                try {
                    take_row(table, l.cache, row);
                } catch (const db::SqliteError& e) {
                    if (!l.failures[table]) l.failures[table] = e.what();
                }
            });
        } catch (const db::SqliteError& e) {
            Loading& l = loading_of(keys.batch_begin(batch));
            if (!l.failures[table]) l.failures[table] = e.what();
        }
        if (after_batch) after_batch(keys.batch_end(batch));
    }
}

// Readers beside the source that read its state, so that the four tables can
// be read at the same time; begins the source's own read transaction either
// way (every batch then reads one state).
struct SourceReads {
    std::optional<db::Transaction> source_read;
    std::optional<db::SnapshotReaders> readers;

    explicit SourceReads(db::Connection& source) {
        if (source.in_transaction()) return;
        const auto begin = [&] {
            source_read.emplace(source);
            source.query_int("SELECT COUNT(*) FROM sqlite_schema");
        };
        try {
            readers = db::SnapshotReaders::open(source.path(), kTableCount - 1);
            if (!readers || !readers->begin_on_one_state(begin)) readers.reset();
            if (!source_read) begin();
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Quellabfrage fehlgeschlagen: {}", e.what()));
        }
    }

    std::array<db::Connection*, kTableCount> tables(db::Connection& source) {
        if (!readers) return {&source, &source, &source, &source};
        return {&source, &readers->reader(0), &readers->reader(1), &readers->reader(2)};
    }
};

// Steps the cache query for the code; true when a row is there.
bool find_cache_row(db::Statement& st, const std::string& code) {
    st.reset();
    try {
        st.bind(1, code);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Cache '{}' konnte nicht gelesen werden: {}", code, e.what()));
    }
    try {
        return st.step();
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Zeilenfehler bei '{}': {}", code, e.what()));
    }
}

}  // namespace

const char* const kCacheColumns =
    "gc_code, cache_id, name, cache_type, container, difficulty, terrain, favorite_points, lat, lon, "
    "has_corrected_coords, orig_lat, orig_lon, placed_by, owner, owner_id, placed_date, country, state, available, "
    "archived, found, found_date, short_description, short_description_html, long_description, "
    "long_description_html, encoded_hints, url, gpx_desc, sym, user_data_1, user_data_2, user_data_3, user_data_4, "
    "imported_at, elevation, found_log_id, user_flag, personal_note";
const char* const kWaypointColumns = "code, parent_gc_code, prefix, name, waypoint_type, lat, lon, comment, url, updated_at";
const char* const kAttributeColumns = "attribute_id, inc, name";
const char* const kLogColumns = "log_id, gc_code, log_date, log_type, finder, finder_id, text, encoded, log_lat, log_lon";

const std::string& TransferCache::imported_at() const { return std::get<std::string>(cache[kImportedAtColumn]); }

void bind_row(db::Statement& st, const SqlRow& row, int first) {
    for (size_t i = 0; i < row.size(); ++i) {
        const int at = first + static_cast<int>(i);
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>) st.bind_null(at);
                else st.bind(at, v);
            },
            row[i]);
    }
}

std::vector<TransferCache> load_transfer_caches(db::Connection& source, const std::vector<std::string>& codes,
                                                const LoadedCache& on_loaded) {
    SourceReads reads(source);
    SourceQueries q = prepare_source_queries(reads.tables(source));
    std::vector<Loading> loading(codes.size());

    // All four tables by the codes as requested; stored codes are upper case
    // as a rule, so nearly all caches are found this way, and only a miss pays
    // for the lookup in any letter case.
    const KeyedBatches requested(codes);
    std::vector<size_t> position_of(requested.keys().size(), KeyedBatches::kNoKey);
    for (size_t i = 0; i < codes.size(); ++i) position_of[requested.index_of(codes[i])] = i;
    const auto requested_loading = [&](size_t k) -> Loading& { return loading[position_of[k]]; };
    size_t told = 0;  // on this thread: the cache rows are read here
    const std::function<void(size_t)> report = [&](size_t keys_done) {
        told = keys_done * codes.size() / std::max<size_t>(requested.keys().size(), 1);
        if (on_loaded) on_loaded(told);
    };
    if (!reads.readers) {
        for (size_t t = 0; t < kTableCount; ++t)
            scan_table(static_cast<Table>(t), requested, q, requested_loading, t == kCacheTable ? report : nullptr);
    } else {
        // The child tables on threads of their own; this one reads the cache rows.
        scan_tables_at_once(kTableCount, [&](size_t t) {
            scan_table(static_cast<Table>(t), requested, q, requested_loading, t == kCacheTable ? report : nullptr);
        });
    }

    // The misses: in any letter case, their child rows then by the stored code.
    std::vector<std::string> late_codes;
    std::vector<size_t> late_positions;
    for (size_t i = 0; i < codes.size(); ++i) {
        Loading& l = loading[i];
        if (!l.cache.cache.empty() || l.failures[kCacheTable]) continue;
        l.forget_children();
        if (!find_cache_row(q.any_case, codes[i])) continue;
        try {
            l.cache.cache = read_row(q.any_case, kCacheKinds);
            late_codes.push_back(l.cache.stored_code());
            late_positions.push_back(i);
        } catch (const db::SqliteError& e) {
            l.failures[kCacheTable] = e.what();
        }
        q.any_case.reset();
    }
    const KeyedBatches late(late_codes);
    std::vector<size_t> late_of(late.keys().size());
    for (size_t j = 0; j < late_codes.size(); ++j) late_of[late.index_of(late_codes[j])] = late_positions[j];
    const auto late_loading = [&](size_t k) -> Loading& { return loading[late_of[k]]; };
    for (size_t t = kWaypointTable; t < kTableCount; ++t) scan_table(static_cast<Table>(t), late, q, late_loading);

    std::vector<TransferCache> loaded;
    for (size_t i = 0; i < codes.size(); ++i) {
        Loading& l = loading[i];
        if (l.cache.cache.empty() && !l.failures[kCacheTable]) continue;
        if (const auto* failure = l.first_failure())
            throw UserError(fmt::format("Cache '{}' konnte nicht gelesen werden: {}", codes[i], **failure));
        loaded.push_back(std::move(l.cache));
    }
    if (on_loaded && told != codes.size()) on_loaded(codes.size());
    return loaded;
}

}  // namespace sorvane::caches
