/*
 * Reads caches with their waypoints, attributes and logs out of the source collection into rows of
 * typed values, and binds such rows to a statement for writing. A load first fetches the cache
 * rows in batches by the requested codes, then looks up each miss in any letter case, and only
 * then fetches the child rows, because these need the stored codes. Failures are kept per code and
 * thrown at the end. Values are matched to columns by position alone, so the column lists, the
 * kind arrays and the key positions have to change together.
 */
#include "imports/transfer_rows.h"

#include "db/caches/column_reading.h"
#include "db/caches/keyed_batches.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace sorvane::imports {

namespace {

enum class Col { Text, OptText, Real, OptReal, Int, OptInt };
using C = Col;

// One kind per column of kCacheColumns, in the same order: entry 0 is gc_code, entry 5 difficulty,
// entry 39 personal_note. A column put in the middle shifts the kinds after it, and
// kImportedAtColumn too if it stands before that.
constexpr std::array<Col, 40> kCacheKinds{
    C::Text,    C::OptText, C::Text,    C::Text,    C::Text,    C::OptReal, C::OptReal, C::OptInt,
    C::Real,    C::Real,    C::Int,     C::OptReal, C::OptReal, C::OptText, C::OptText, C::OptText,
    C::OptText, C::OptText, C::OptText, C::Int,     C::Int,     C::Int,     C::OptText, C::OptText,
    C::Int,     C::OptText, C::Int,     C::OptText, C::OptText, C::OptText, C::OptText, C::OptText,
    C::OptText, C::OptText, C::OptText, C::Text,    C::OptReal, C::OptInt,  C::Int,     C::OptText};
constexpr std::array<Col, 10> kWaypointKinds{C::Text, C::Text, C::Text,    C::Text,    C::Text,
                                             C::Real, C::Real, C::OptText, C::OptText, C::Text};
// Three kinds although the attribute query selects four columns: the fourth is only the key of the
// batch, and read_row stops before it.
constexpr std::array<Col, 3> kAttributeKinds{C::Int, C::Int, C::Text};
constexpr std::array<Col, 10> kLogKinds{C::Text, C::Text, C::Text, C::Text,    C::Text,
                                        C::OptText, C::Text, C::Int, C::OptReal, C::OptReal};

// Zero-based position of imported_at in kCacheColumns. Its kind has to stay Text, because
// imported_at() takes a std::string out of the value and would throw on another type.
constexpr size_t kImportedAtColumn = 35;

// The plain kinds hand the column straight to their reader; the Opt kinds turn a missing value
// into an empty SqlValue, so that a NULL in the source can be written as NULL again.
SqlValue read_value(const db::Statement& st, int col, Col kind) {
    using namespace sorvane::caches;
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

// Reads as many columns as there are kinds, from column 0 on. Columns the query selects beyond
// that are left out of the row.
SqlRow read_row(const db::Statement& st, std::span<const Col> kinds) {
    SqlRow row;
    row.reserve(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) row.push_back(read_value(st, static_cast<int>(i), kinds[i]));
    return row;
}

// `failure` needs one {} for the SQLite text. It arrives as a parameter, not as a constant, hence
// fmt::runtime.
db::Statement prepare_or_fail(db::Connection& conn, const std::string& sql, const char* failure) {
    try {
        return conn.prepare(sql);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format(fmt::runtime(failure), e.what()));
    }
}

// The batched source statements of one load. Each child table comes in the
// order of the code's index, as a lookup of one code reads it; the key stands
// after the columns that are copied when the column list does not hold it.
struct SourceQueries {
    db::Statement exact;     // the stored codes as requested (uses the code index)
    db::Statement any_case;  // one code in any letter case
    db::Statement waypoints;
    db::Statement attributes;
    db::Statement logs;
};

// Zero-based places of the key in the select lists: gc_code leads the cache columns,
// parent_gc_code and gc_code come second for waypoints and logs, and for attributes the key
// follows the three copied columns, at 3.
constexpr int kExactKeyColumn = 0, kWaypointKeyColumn = 1, kAttributeKeyColumn = 3, kLogKeyColumn = 1;

// All five statements are prepared before a row is read, so a missing table or column ends the
// load at once, with the text of the query concerned.
SourceQueries prepare_source_queries(db::Connection& source) {
    using caches::KeyedBatches;
    const std::string cache_select = fmt::format("SELECT {} FROM caches", kCacheColumns);
    return SourceQueries{
        prepare_or_fail(source, KeyedBatches::batch_sql(cache_select, "gc_code"), "Quellabfrage fehlgeschlagen: {}"),
        prepare_or_fail(source, cache_select + " WHERE gc_code = ?1 COLLATE NOCASE", "Quellabfrage fehlgeschlagen: {}"),
        prepare_or_fail(source,
                        KeyedBatches::batch_sql(fmt::format("SELECT {} FROM waypoints", kWaypointColumns),
                                                "parent_gc_code", "id"),
                        "Wegpunktabfrage fehlgeschlagen: {}"),
        prepare_or_fail(source,
                        KeyedBatches::batch_sql(fmt::format("SELECT {}, gc_code FROM cache_attributes", kAttributeColumns),
                                                "gc_code", "attribute_id"),
                        "Attributabfrage fehlgeschlagen: {}"),
        prepare_or_fail(source,
                        KeyedBatches::batch_sql(fmt::format("SELECT {} FROM cache_logs", kLogColumns), "gc_code",
                                                "log_date DESC, id DESC"),
                        "Logabfrage fehlgeschlagen: {}"),
    };
}

// One requested code while it loads: its cache (empty until found) and the
// first failure that names it.
struct Loading {
    TransferCache cache;
    std::optional<std::string> failure;
};

// Steps one batch; a row that cannot be read is the failure of its code, a
// failing step that of the batch's first code.
template <class Take>
void scan_batch(const caches::KeyedBatches& keys, db::Statement& st, size_t batch, int key_column,
                const std::function<Loading&(size_t key)>& loading_of, Take&& take) {
    try {
        keys.scan(st, batch, key_column, [&](size_t k, const db::Statement& row) {
            Loading& l = loading_of(k);
            try {
                take(l.cache, row);
            } catch (const db::SqliteError& e) {
                // Caught per row, so the scan goes on to the other codes of the batch. Only the
                // first failure of a code is kept, as later ones may just follow from it.
                if (!l.failure) l.failure = e.what();
            }
        });
    } catch (const db::SqliteError& e) {
        Loading& l = loading_of(keys.batch_begin(batch));
        if (!l.failure) l.failure = e.what();
    }
}

// Steps the cache query for the code; true when a row is there.
bool find_cache_row(db::Statement& st, const std::string& code) {
    // The statement serves one code after another, and SQLite refuses to bind to a statement that
    // has been stepped and not reset.
    st.reset();
    try {
        st.bind(1, code);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Cache '{}' konnte nicht gelesen werden: {}", code, e.what()));
    }
    try {
        // On true the row stays current in the statement: the caller reads it from there and
        // resets afterwards.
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

// Needs a filled cache row, since the index is not checked against an empty one.
const std::string& TransferCache::imported_at() const { return std::get<std::string>(cache[kImportedAtColumn]); }

// `first` is the parameter number of the row's first value, counted from 1 as SQLite does: a row
// of three values with first = 2 fills ?2, ?3 and ?4.
void bind_row(db::Statement& st, const SqlRow& row, int first) {
    for (size_t i = 0; i < row.size(); ++i) {
        const int at = first + static_cast<int>(i);
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // Decided at compile time for each type the value can hold, because bind has to be
                // called with the concrete type and an empty value has none to pass.
                if constexpr (std::is_same_v<V, std::monostate>) st.bind_null(at);
                else st.bind(at, v);
            },
            row[i]);
    }
}

std::vector<TransferCache> load_transfer_caches(db::Connection& source, const std::vector<std::string>& codes,
                                                const LoadedCache& on_loaded) {
    using caches::KeyedBatches;
    // Stays empty when the caller already has a transaction open: that one gives the same steady
    // view, and SQLite cannot begin a second inside it. Otherwise it lasts until the function
    // returns.
    std::optional<db::Transaction> read;  // every batch reads one state
    if (!source.in_transaction()) {
        try {
            read.emplace(source);
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Quellabfrage fehlgeschlagen: {}", e.what()));
        }
    }
    SourceQueries q = prepare_source_queries(source);
    std::vector<Loading> loading(codes.size());

    // The cache rows by the codes as requested; stored codes are upper case
    // as a rule, so nearly all are found this way, and only a miss pays for
    // the lookup in any letter case.
    const KeyedBatches requested(codes);
    // The batches name a row by its key index, while results are kept by place in `codes`. This
    // table leads from the first to the second, so the order of the keys does not matter.
    std::vector<size_t> position_of(requested.keys().size(), KeyedBatches::kNoKey);
    for (size_t i = 0; i < codes.size(); ++i) position_of[requested.index_of(codes[i])] = i;
    const auto requested_loading = [&](size_t k) -> Loading& { return loading[position_of[k]]; };
    for (size_t batch = 0; batch < requested.batch_count(); ++batch) {
        scan_batch(requested, q.exact, batch, kExactKeyColumn, requested_loading,
                   [](TransferCache& c, const db::Statement& row) { c.cache = read_row(row, kCacheKinds); });
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        Loading& l = loading[i];
        // A row that was found but could not be read leaves the cache empty as well; its failure
        // keeps it from being looked up a second time.
        if (!l.cache.cache.empty() || l.failure) continue;
        // A code the source does not hold is no error. It is left out of the result, which can
        // therefore be shorter than `codes`.
        if (!find_cache_row(q.any_case, codes[i])) continue;
        try {
            l.cache.cache = read_row(q.any_case, kCacheKinds);
        } catch (const db::SqliteError& e) {
            l.failure = e.what();
        }
        // Ends the query once its values are copied; after the last hit it would otherwise stay
        // open while the child rows are read.
        q.any_case.reset();
    }

    // The child rows by the stored codes of the caches found.
    std::vector<std::string> stored;
    std::vector<size_t> found;  // positions of the caches found, in list order
    for (size_t i = 0; i < codes.size(); ++i) {
        if (loading[i].cache.cache.empty() || loading[i].failure) continue;
        // The child tables are searched by the spelling in the database: a request for "gc1abc"
        // may have found a cache stored as "GC1ABC".
        stored.push_back(loading[i].cache.stored_code());
        found.push_back(i);
    }
    const KeyedBatches children(stored);
    // Leads from a child key back to the place in `codes`. With A, B and C requested and B
    // missing, the key of C leads to 2, although C is only the second cache found.
    std::vector<size_t> found_of(children.keys().size());
    for (size_t i : found) found_of[children.index_of(loading[i].cache.stored_code())] = i;
    const auto child_loading = [&](size_t k) -> Loading& { return loading[found_of[k]]; };
    // Makes the row handler for one child table: the member pointer picks the vector to fill. Rows
    // are appended, so they keep the order of the query.
    const auto rows_into = [](std::vector<SqlRow> TransferCache::*rows, std::span<const Col> kinds) {
        return [rows, kinds](TransferCache& c, const db::Statement& row) { (c.*rows).push_back(read_row(row, kinds)); };
    };
    size_t done = 0;
    for (size_t batch = 0; batch < children.batch_count(); ++batch) {
        scan_batch(children, q.waypoints, batch, kWaypointKeyColumn, child_loading,
                   rows_into(&TransferCache::waypoints, kWaypointKinds));
        scan_batch(children, q.attributes, batch, kAttributeKeyColumn, child_loading,
                   rows_into(&TransferCache::attributes, kAttributeKinds));
        scan_batch(children, q.logs, batch, kLogKeyColumn, child_loading, rows_into(&TransferCache::logs, kLogKinds));
        done = children.batch_end(batch);
        // Scaled from caches found to codes requested, so that the count ends at the full number:
        // with 10 codes and 8 found, a batch ending at key 4 reports 4 * 10 / 8 = 5, and the last
        // one 10.
        if (on_loaded) on_loaded(done * codes.size() / std::max<size_t>(children.keys().size(), 1));
    }

    std::vector<TransferCache> loaded;
    loaded.reserve(found.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        Loading& l = loading[i];
        // Thrown only here, in list order, so the error names the first failing code of the
        // request, whichever table or batch failed first.
        if (l.failure) throw UserError(fmt::format("Cache '{}' konnte nicht gelesen werden: {}", codes[i], *l.failure));
        if (!l.cache.cache.empty()) loaded.push_back(std::move(l.cache));
    }
    // With no cache found there was no batch to report progress, so the full count is told here.
    if (on_loaded && children.keys().empty()) on_loaded(codes.size());
    return loaded;
}

}  // namespace sorvane::imports
