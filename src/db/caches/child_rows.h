#pragma once
// A cache's child rows (attributes, logs, additional waypoints) read and
// written one at a time, as a macro's functions do it many thousand times in
// a run: every statement comes from the caller's statement cache, prepared
// once, and runs inside whatever transaction the caller holds. Codes are
// taken as the caller resolved them. Failures throw db::SqliteError (a value
// that does not read as its column must: caches::ColumnError).
#include "db/statement_cache.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::caches {

// The readers' rows: only the columns a macro sees.
struct ChildAttribute {
    int64_t attribute_id = 0;
    bool inc = false;
    std::string name;
};
struct ChildLog {
    std::string log_id, log_date, log_type, finder, text;
};
struct ChildWaypoint {
    std::string code, prefix, name, waypoint_type;
    double lat = 0, lon = 0;
    std::optional<std::string> comment, url;
};

// By attribute id.
std::vector<ChildAttribute> read_child_attributes(db::StatementCache& cache, std::string_view code);
// Newest first by the date text (rows of one date in the table's order).
std::vector<ChildLog> read_child_logs(db::StatementCache& cache, std::string_view code);
// By code.
std::vector<ChildWaypoint> read_child_waypoints(db::StatementCache& cache, std::string_view parent_code);

// Whether the cache exactly so named holds the attribute: applying (inc), or
// with the given inc when one is given.
bool holds_attribute(db::StatementCache& cache, std::string_view code, int64_t attribute_id,
                     std::optional<bool> inc = std::nullopt);
// Sets (inserts or replaces) the cache's attribute.
void write_attribute(db::StatementCache& cache, std::string_view code, int64_t attribute_id, bool inc,
                     std::string_view name);
// Rows removed (0 or 1).
int64_t remove_attribute(db::StatementCache& cache, std::string_view code, int64_t attribute_id);

struct NewLog {
    std::string log_id, gc_code, log_date, log_type, finder, text;
    std::optional<std::string> finder_id;
    bool encoded = false;
    std::optional<double> log_lat, log_lon;
};
// The caches that hold a log of this id (exactly).
std::vector<std::string> log_holders(db::StatementCache& cache, std::string_view log_id);
// Inserts the log, or moves and rewrites the one of the same id.
void write_log(db::StatementCache& cache, const NewLog& log);
// The cache whose log of this id went; none when there was none.
std::optional<std::string> remove_log(db::StatementCache& cache, std::string_view log_id);

struct NewWaypoint {
    std::string code, parent_gc_code, prefix, name, waypoint_type;
    double lat = 0, lon = 0;
    std::optional<std::string> comment, url;
};
// Whether a waypoint has this code in any letter case.
bool waypoint_code_taken(db::StatementCache& cache, std::string_view code);
// The caches that hold a waypoint of this code (exactly).
std::vector<std::string> waypoint_holders(db::StatementCache& cache, std::string_view code);
// Inserts the waypoint, or moves and rewrites the one of the same code;
// updated_at becomes the database's now.
void write_waypoint(db::StatementCache& cache, const NewWaypoint& waypoint);
// Removes every waypoint of this code in any letter case; answers each cache
// that held one (none when nothing went).
std::vector<std::string> remove_waypoints_any_case(db::StatementCache& cache, std::string_view code);

}  // namespace sorvane::caches
