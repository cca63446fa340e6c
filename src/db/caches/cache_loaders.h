#pragma once
// The detail loaders: one cache's full record, logs, attributes and
// waypoints. The detail commands answer with them and the exports call them
// for every cache they write. Callers hold the AppState lock; failures throw
// UserError with the German text that the commands answer.
#include "db/caches/cache_record.h"
#include "db/sqlite.h"
#include "core/app_state.h"
#include "util/json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::caches {

struct CacheLog {
    int64_t id = 0;
    std::string log_id;
    std::string gc_code;
    std::string log_date;
    std::string log_type;
    std::string finder;
    std::optional<std::string> finder_id;
    std::string text;
    bool encoded = false;
    std::optional<double> log_lat;
    std::optional<double> log_lon;
};

struct CacheAttribute {
    int64_t id = 0;
    std::string gc_code;
    int64_t attribute_id = 0;
    bool inc = true;
    std::string name;
};

struct Waypoint {
    int64_t id = 0;
    std::string code;
    std::string parent_gc_code;
    std::string prefix;
    std::string name;
    std::string waypoint_type;
    double lat = 0;
    double lon = 0;
    std::optional<std::string> comment;
    std::optional<std::string> url;
};

// The columns the readers below take, from the table alone, and the order of
// one cache's rows.
inline constexpr const char* kCacheLogSelect =
    "SELECT id, log_id, gc_code, log_date, log_type, finder, finder_id, text, encoded, log_lat, log_lon "
    "FROM cache_logs";
inline constexpr const char* kCacheLogOrder = "log_date DESC, id DESC";
inline constexpr const char* kCacheAttributeSelect = "SELECT id, gc_code, attribute_id, inc, name FROM cache_attributes";
inline constexpr const char* kCacheAttributeOrder = "inc DESC, name ASC";
inline constexpr const char* kWaypointSelect =
    "SELECT id, code, parent_gc_code, prefix, name, waypoint_type, lat, lon, comment, url FROM waypoints";
inline constexpr const char* kWaypointOrder = "code ASC";

// One row of those selects; throws ColumnError.
CacheLog read_cache_log(const db::Statement& st);
CacheAttribute read_cache_attribute(const db::Statement& st);
Waypoint read_waypoint_row(const db::Statement& st);

// The full record, descriptions included, with ordered attributes and the log
// summary. Without an open collection: "Keine aktive Datenbank geöffnet.".
CacheRecord load_cache_detail(AppStateInner& state, std::string_view gc_code);
CacheRecord load_cache_detail(db::Connection* conn, std::string_view gc_code);

// Attaches the ordered attributes and the log summary to a record that
// query_cache_row read. Throws the loaders' UserError texts.
void complete_cache_detail(db::Connection& conn, CacheRecord& record);

// Newest first (date text descending, then row id descending).
std::vector<CacheLog> load_cache_logs(AppStateInner& state, std::string_view gc_code);
std::vector<CacheLog> load_cache_logs(db::Connection* conn, std::string_view gc_code);

// Applying ones first, each group by name.
std::vector<CacheAttribute> load_cache_attributes(AppStateInner& state, std::string_view gc_code);
std::vector<CacheAttribute> load_cache_attributes(db::Connection* conn, std::string_view gc_code);

// By code.
std::vector<Waypoint> load_waypoints(AppStateInner& state, std::string_view parent_gc_code);
std::vector<Waypoint> load_waypoints(db::Connection* conn, std::string_view parent_gc_code);

// The waypoint of exactly this code; throws SqliteError (NoRowsError when none).
Waypoint load_waypoint_by_code(db::Connection& conn, std::string_view code);

Json cache_log_to_json(const CacheLog& log);
Json cache_attribute_to_json(const CacheAttribute& attribute);
Json waypoint_to_json(const Waypoint& waypoint);

template <class T, class F>
Json list_to_json(const std::vector<T>& items, F&& to_json) {
    Json out = Json::array();
    for (const auto& item : items) out.push_back(to_json(item));
    return out;
}

}  // namespace sorvane::caches
