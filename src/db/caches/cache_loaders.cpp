/*
 * Loads one cache's record, logs, attributes and waypoints by code and turns the child rows into
 * JSON. The list loaders share load_rows, which binds the code and hands each row to a reader that
 * takes columns by position, so every select and its reader must change together.
 * load_cache_detail reads the cache row first and then lets complete_cache_detail fill in
 * attributes and log summary through those same loaders. The AppStateInner overloads only pass on
 * the raw connection pointer. Without a connection the list loaders return nothing, while the
 * detail loader throws.
 */
#include "db/caches/cache_loaders.h"

#include "db/caches/cache_rows.h"
#include "db/caches/column_reading.h"
#include "db/caches/log_summary.h"
#include "db/caches/row_scan.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <cmath>

namespace sorvane::caches {

namespace {

// Never changed after start-up, so the c_str() that the loaders pass on stays valid for the whole
// read.
const std::string kLogsQuery = std::string(kCacheLogSelect) + " WHERE gc_code = ?1 ORDER BY " + kCacheLogOrder;
const std::string kAttributesQuery =
    std::string(kCacheAttributeSelect) + " WHERE gc_code = ?1 ORDER BY " + kCacheAttributeOrder;

// Prepares, binds the code, and reads every row with `read_row`.
template <class T, class ReadRow>
std::vector<T> load_rows(db::Connection& conn, const char* sql, std::string_view code, const char* prepare_text,
                         const char* run_text, ReadRow read_row) {
    // The statement is local to the call, so nothing read from it may outlive this function; the
    // readers passed in therefore return structs that own their texts.
    auto st = prepare_or_fail(conn, sql, prepare_text);
    try {
        st.bind(1, code);
    } catch (const db::SqliteError& e) {
        // A failed bind is reported with the prepare text; run_text is kept for the scan.
        fail_with(prepare_text, e);
    }
    std::vector<T> rows;
    // The row is converted inside the callback because SQLite's column values last only until the
    // next step.
    scan_rows(st, {prepare_text, run_text, "Zeilenfehler: {}"}, [&](const db::Statement& row) { rows.push_back(read_row(row)); });
    return rows;
}

// JSON has no NaN or infinity, so such a value goes out as null: 48.5 stays 48.5, NaN becomes
// null.
Json real_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
// An absent number and a non-finite one both end as null, so the reader of the JSON can't tell
// them apart.
Json real_or_null(const std::optional<double>& v) { return v ? real_or_null(*v) : Json(nullptr); }
// An empty text stays "" and only an absent one becomes null.
Json text_or_null(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

// Positions follow kCacheLogSelect. Most fields are texts, so swapping two columns there still
// compiles and silently fills the wrong fields. Braced initialisers run left to right, so the
// first bad column in select order is the one reported.
CacheLog read_cache_log(const db::Statement& st) {
    return CacheLog{read_integer(st, 0),  read_text(st, 1),     read_text(st, 2),     read_text(st, 3),
                    read_text(st, 4),     read_text(st, 5),     read_opt_text(st, 6), read_text(st, 7),
                    read_flag(st, 8),     read_opt_real(st, 9), read_opt_real(st, 10)};
}

CacheAttribute read_cache_attribute(const db::Statement& st) {
    return CacheAttribute{read_integer(st, 0), read_text(st, 1), read_integer(st, 2), read_flag(st, 3),
                          read_text(st, 4)};
}

// Coordinates are required here (read_real), unlike those of a log, which may be absent
// (read_opt_real).
Waypoint read_waypoint_row(const db::Statement& st) {
    return Waypoint{read_integer(st, 0), read_text(st, 1), read_text(st, 2),     read_text(st, 3),
                    read_text(st, 4),    read_text(st, 5), read_real(st, 6),     read_real(st, 7),
                    read_opt_text(st, 8), read_opt_text(st, 9)};
}

CacheRecord load_cache_detail(AppStateInner& state, std::string_view gc_code) {
    return load_cache_detail(state.connection.get(), gc_code);
}

CacheRecord load_cache_detail(db::Connection* conn, std::string_view gc_code) {
    if (!conn) throw UserError(kNoActiveDb);
    CacheRecord record;
    try {
        // An unknown code arrives here too, since query_cache_row throws NoRowsError for it, and
        // so gets the same German text as a database failure.
        record = query_cache_row(*conn, gc_code);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Cache '{}' konnte nicht geladen werden: {}", gc_code, e.what()));
    }
    // Stands outside the try because the loaders it calls already word their own failures.
    complete_cache_detail(*conn, record);
    return record;
}

void complete_cache_detail(db::Connection& conn, CacheRecord& record) {
    // Clearing first makes a second call on the same record replace the attributes, not append to
    // them. The record's gc_code must already be set, as it is the key of both loads below.
    record.attributes.clear();
    // Keeps the loader's order, applying attributes before the others, and drops the names.
    for (const auto& a : load_cache_attributes(&conn, record.gc_code)) record.attributes.push_back({a.attribute_id, a.inc});
    LogSummary summary;
    // Logs reach tally_log newest first, the order in which load_cache_logs returns them.
    for (const auto& l : load_cache_logs(&conn, record.gc_code)) tally_log(summary, l.log_date, l.log_type, l.finder);
    attach_log_summary(record, std::move(summary));
}

std::vector<CacheLog> load_cache_logs(AppStateInner& state, std::string_view gc_code) {
    return load_cache_logs(state.connection.get(), gc_code);
}

std::vector<CacheLog> load_cache_logs(db::Connection* conn, std::string_view gc_code) {
    if (!conn) return {};
    return load_rows<CacheLog>(*conn, kLogsQuery.c_str(), gc_code,
                               "Fehler beim Laden der Logs: {}", "Fehler beim Auslesen der Logs: {}", read_cache_log);
}

std::vector<CacheAttribute> load_cache_attributes(AppStateInner& state, std::string_view gc_code) {
    return load_cache_attributes(state.connection.get(), gc_code);
}

std::vector<CacheAttribute> load_cache_attributes(db::Connection* conn, std::string_view gc_code) {
    if (!conn) return {};
    return load_rows<CacheAttribute>(*conn, kAttributesQuery.c_str(), gc_code,
                                     "Fehler beim Laden der Attribute: {}", "Fehler beim Auslesen der Attribute: {}",
                                     read_cache_attribute);
}

std::vector<Waypoint> load_waypoints(AppStateInner& state, std::string_view parent_gc_code) {
    return load_waypoints(state.connection.get(), parent_gc_code);
}

std::vector<Waypoint> load_waypoints(db::Connection* conn, std::string_view parent_gc_code) {
    if (!conn) return {};
    // Built on the first call and reused; C++ makes the initialisation of a local static
    // thread-safe.
    static const std::string sql = std::string(kWaypointSelect) + " WHERE parent_gc_code = ?1 ORDER BY " + kWaypointOrder;
    return load_rows<Waypoint>(*conn, sql.c_str(), parent_gc_code,
                               "Fehler beim Laden der Wegpunkte: {}", "Fehler beim Auslesen der Wegpunkte: {}",
                               read_waypoint_row);
}

// Lets SqliteError through without a German text, unlike load_waypoints, so the caller has to word
// the failure.
Waypoint load_waypoint_by_code(db::Connection& conn, std::string_view code) {
    static const std::string sql = std::string(kWaypointSelect) + " WHERE code = ?1";
    auto st = conn.prepare(sql);
    st.bind(1, code);
    if (!st.step()) throw NoRowsError();
    return read_waypoint_row(st);
}

Json cache_log_to_json(const CacheLog& l) {
    Json j = Json::object();
    j["id"] = l.id;
    j["logId"] = l.log_id;
    j["gcCode"] = l.gc_code;
    j["logDate"] = l.log_date;
    j["logType"] = l.log_type;
    j["finder"] = l.finder;
    j["finderId"] = text_or_null(l.finder_id);
    j["text"] = l.text;
    j["encoded"] = l.encoded;
    j["logLat"] = real_or_null(l.log_lat);
    j["logLon"] = real_or_null(l.log_lon);
    return j;
}

Json cache_attribute_to_json(const CacheAttribute& a) {
    Json j = Json::object();
    j["id"] = a.id;
    j["gcCode"] = a.gc_code;
    j["attributeId"] = a.attribute_id;
    j["inc"] = a.inc;
    j["name"] = a.name;
    return j;
}

Json waypoint_to_json(const Waypoint& w) {
    Json j = Json::object();
    j["id"] = w.id;
    j["code"] = w.code;
    j["parentGcCode"] = w.parent_gc_code;
    j["prefix"] = w.prefix;
    j["name"] = w.name;
    j["waypointType"] = w.waypoint_type;
    // The struct's coordinates are plain doubles, yet the JSON can still carry null here if one is
    // not finite.
    j["lat"] = real_or_null(w.lat);
    j["lon"] = real_or_null(w.lon);
    j["comment"] = text_or_null(w.comment);
    j["url"] = text_or_null(w.url);
    return j;
}

}  // namespace sorvane::caches
