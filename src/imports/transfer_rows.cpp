#include "imports/transfer_rows.h"

#include "db/caches/column_reading.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <array>
#include <span>

namespace sorvane::imports {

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

SqlRow read_row(const db::Statement& st, std::span<const Col> kinds) {
    SqlRow row;
    row.reserve(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) row.push_back(read_value(st, static_cast<int>(i), kinds[i]));
    return row;
}

std::vector<SqlRow> read_children(db::Statement& st, const std::string& code, std::span<const Col> kinds) {
    st.reset();
    st.bind(1, code);
    std::vector<SqlRow> rows;
    while (st.step()) rows.push_back(read_row(st, kinds));
    return rows;
}

db::Statement prepare_or_fail(db::Connection& conn, const std::string& sql, const char* failure) {
    try {
        return conn.prepare(sql);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format(fmt::runtime(failure), e.what()));
    }
}

// The source statements of one load.
struct SourceQueries {
    db::Statement exact;        // the stored code as requested (uses the code index)
    db::Statement any_case;     // the code in any letter case
    db::Statement waypoints;
    db::Statement attributes;
    db::Statement logs;
};

SourceQueries prepare_source_queries(db::Connection& source) {
    const std::string cache_select = fmt::format("SELECT {} FROM caches WHERE gc_code = ?1", kCacheColumns);
    return SourceQueries{
        prepare_or_fail(source, cache_select, "Quellabfrage fehlgeschlagen: {}"),
        prepare_or_fail(source, cache_select + " COLLATE NOCASE", "Quellabfrage fehlgeschlagen: {}"),
        prepare_or_fail(source, fmt::format("SELECT {} FROM waypoints WHERE parent_gc_code = ?1", kWaypointColumns),
                        "Wegpunktabfrage fehlgeschlagen: {}"),
        prepare_or_fail(source, fmt::format("SELECT {} FROM cache_attributes WHERE gc_code = ?1", kAttributeColumns),
                        "Attributabfrage fehlgeschlagen: {}"),
        prepare_or_fail(source, fmt::format("SELECT {} FROM cache_logs WHERE gc_code = ?1", kLogColumns),
                        "Logabfrage fehlgeschlagen: {}"),
    };
}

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
    SourceQueries q = prepare_source_queries(source);
    std::vector<TransferCache> loaded;
    loaded.reserve(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        const std::string& code = codes[i];
        // Stored codes are upper case as a rule, so the exact lookup nearly
        // always hits; only a miss pays for the scan in any letter case.
        db::Statement* row = &q.exact;
        if (!find_cache_row(q.exact, code)) {
            if (!find_cache_row(q.any_case, code)) continue;
            row = &q.any_case;
        }
        TransferCache cache;
        try {
            cache.cache = read_row(*row, kCacheKinds);
            const std::string& stored = cache.stored_code();
            cache.waypoints = read_children(q.waypoints, stored, kWaypointKinds);
            cache.attributes = read_children(q.attributes, stored, kAttributeKinds);
            cache.logs = read_children(q.logs, stored, kLogKinds);
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Cache '{}' konnte nicht gelesen werden: {}", code, e.what()));
        }
        row->reset();
        loaded.push_back(std::move(cache));
        if (on_loaded) on_loaded(i + 1);
    }
    return loaded;
}

}  // namespace sorvane::imports
