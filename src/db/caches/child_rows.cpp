/*
 * Reads, writes and removes the attributes, logs and waypoints of caches through statements taken
 * from a StatementCache. Reads collect all rows into vectors of owned values, writes insert or
 * overwrite by the table's key, and removals report a row count or the codes of the caches that
 * held the rows. Nothing here opens a transaction or catches a database error, so the caller
 * decides which calls belong together and how failures are worded.
 */
#include "db/caches/child_rows.h"

#include "db/caches/column_reading.h"

namespace sorvane::caches {

namespace {

// Binds only ?1, so it fits selects with a single key. No match gives an empty vector.
template <class Row, class ReadRow>
std::vector<Row> read_all(db::StatementCache& cache, const char* sql, std::string_view code, ReadRow read_row) {
    auto st = cache.use(sql);
    st->bind(1, code);
    std::vector<Row> rows;
    while (st->step()) rows.push_back(read_row(*st));
    return rows;
}

std::vector<std::string> codes_of(db::StatementCache& cache, const char* sql, std::string_view key) {
    // The view is copied into a string at once, since SQLite may reuse the column's memory at the
    // next step.
    return read_all<std::string>(cache, sql, key,
                                 [](const db::Statement& st) { return std::string(read_text_view(st, 0)); });
}

// Returns the statement's run count, which the removers below compare with 0 to learn whether
// anything was deleted.
int64_t run_keyed(db::StatementCache& cache, const char* sql, std::string_view key) {
    auto st = cache.use(sql);
    st->bind(1, key);
    return st->run();
}

}  // namespace

std::vector<ChildAttribute> read_child_attributes(db::StatementCache& cache, std::string_view code) {
    // Sorted by attribute id, not by inc and name as in the detail loader, so the two lists can't
    // be compared position by position.
    return read_all<ChildAttribute>(
        cache, "SELECT attribute_id, inc, name FROM cache_attributes WHERE gc_code = ?1 ORDER BY attribute_id ASC", code,
        [](const db::Statement& st) {
            // Any non-zero inc counts as true, so a stored 2 reads as set.
            return ChildAttribute{read_integer(st, 0), read_integer(st, 1) != 0, std::string(read_text_view(st, 2))};
        });
}

std::vector<ChildLog> read_child_logs(db::StatementCache& cache, std::string_view code) {
    // Sorted by date alone: logs that share a date come in no order fixed by this select.
    return read_all<ChildLog>(
        cache, "SELECT log_id, log_date, log_type, finder, text FROM cache_logs WHERE gc_code = ?1 ORDER BY log_date DESC",
        code, [](const db::Statement& st) {
            return ChildLog{read_text(st, 0), read_text(st, 1), read_text(st, 2), read_text(st, 3), read_text(st, 4)};
        });
}

std::vector<ChildWaypoint> read_child_waypoints(db::StatementCache& cache, std::string_view parent_code) {
    return read_all<ChildWaypoint>(
        cache,
        "SELECT code, prefix, name, waypoint_type, lat, lon, comment, url FROM waypoints WHERE parent_gc_code = ?1 ORDER BY code ASC",
        parent_code, [](const db::Statement& st) {
            return ChildWaypoint{read_text(st, 0), read_text(st, 1),     read_text(st, 2),     read_text(st, 3),
                                 read_real(st, 4), read_real(st, 5),     read_opt_text(st, 6), read_opt_text(st, 7)};
        });
}

// Without inc the question is whether the attribute is stored as applying, so a row with inc = 0
// is not found. With inc given, only a row with that very value counts.
bool holds_attribute(db::StatementCache& cache, std::string_view code, int64_t attribute_id, std::optional<bool> inc) {
    auto st = cache.use(inc ? "SELECT 1 FROM cache_attributes WHERE gc_code = ?1 AND attribute_id = ?2 AND inc = ?3 LIMIT 1"
                            : "SELECT 1 FROM cache_attributes WHERE gc_code = ?1 AND attribute_id = ?2 AND inc = 1 LIMIT 1");
    st->bind(1, code).bind(2, attribute_id);
    // Only the first of the two texts has a ?3, so the value is bound under the same condition
    // that chose the text.
    if (inc) st->bind(3, *inc);
    return st->step();
}

void write_attribute(db::StatementCache& cache, std::string_view code, int64_t attribute_id, bool inc,
                     std::string_view name) {
    // A cache holds one row per attribute id. Writing id 7 with inc false after id 7 with inc true
    // flips that row and keeps its row id; no second row appears.
    auto st = cache.use(
        "INSERT INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES (?1, ?2, ?3, ?4) ON CONFLICT(gc_code, attribute_id) DO UPDATE SET inc = excluded.inc, name = excluded.name");
    st->bind(1, code).bind(2, attribute_id).bind(3, inc).bind(4, name);
    st->run();
}

// Removes the attribute whatever its inc is, and returns 0 if the cache didn't have it.
int64_t remove_attribute(db::StatementCache& cache, std::string_view code, int64_t attribute_id) {
    auto st = cache.use("DELETE FROM cache_attributes WHERE gc_code = ?1 AND attribute_id = ?2");
    st->bind(1, code).bind(2, attribute_id);
    return st->run();
}

// Gives at most one code, because the upsert in write_log relies on log_id being unique.
std::vector<std::string> log_holders(db::StatementCache& cache, std::string_view log_id) {
    return codes_of(cache, "SELECT gc_code FROM cache_logs WHERE log_id = ?1", log_id);
}

void write_log(db::StatementCache& cache, const NewLog& log) {
    // A known log_id is overwritten in full, gc_code included, so writing it under another cache
    // moves the log there. A caller that needs the former cache must ask log_holders before this
    // call.
    auto st = cache.use(
        "INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, finder_id, text, encoded, log_lat, log_lon) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT(log_id) DO UPDATE SET gc_code = excluded.gc_code, log_date = excluded.log_date, log_type = excluded.log_type, finder = excluded.finder, finder_id = excluded.finder_id, text = excluded.text, encoded = excluded.encoded, log_lat = excluded.log_lat, log_lon = excluded.log_lon");
    st->bind(1, log.log_id).bind(2, log.gc_code).bind(3, log.log_date).bind(4, log.log_type);
    st->bind(5, log.finder).bind(6, log.finder_id).bind(7, log.text);
    st->bind(8, log.encoded).bind(9, log.log_lat).bind(10, log.log_lon);
    st->run();
}

std::optional<std::string> remove_log(db::StatementCache& cache, std::string_view log_id) {
    // The holder has to be read before the delete, since afterwards no row is left to name it.
    const auto holders = codes_of(cache, "SELECT gc_code FROM cache_logs WHERE log_id = ?1 LIMIT 1", log_id);
    // The delete stands first in the condition so that it runs even when holders is empty; after
    // the || it could be skipped.
    if (run_keyed(cache, "DELETE FROM cache_logs WHERE log_id = ?1", log_id) == 0 || holders.empty())
        return std::nullopt;
    return holders.front();
}

bool waypoint_code_taken(db::StatementCache& cache, std::string_view code) {
    // Ignores case, so "wp1" is taken if "WP1" is stored. SQLite's built-in UPPER folds ASCII
    // letters only.
    auto st = cache.use("SELECT EXISTS(SELECT 1 FROM waypoints WHERE UPPER(code) = UPPER(?1))");
    st->bind(1, code);
    // EXISTS yields exactly one row, 0 or 1, so the result of the step says nothing about a match;
    // the column does.
    st->step();
    return read_integer(*st, 0) != 0;
}

// Compares the code without UPPER, unlike waypoint_code_taken, so a code reported as taken there
// may have no holder here.
std::vector<std::string> waypoint_holders(db::StatementCache& cache, std::string_view code) {
    return codes_of(cache, "SELECT parent_gc_code FROM waypoints WHERE code = ?1", code);
}

void write_waypoint(db::StatementCache& cache, const NewWaypoint& w) {
    // A known code is overwritten and moves to the given parent. updated_at has no parameter:
    // SQLite sets it to the current UTC time for both insert and update.
    auto st = cache.use(
        "INSERT INTO waypoints (code, parent_gc_code, prefix, name, waypoint_type, lat, lon, comment, url, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, datetime('now')) ON CONFLICT(code) DO UPDATE SET parent_gc_code = excluded.parent_gc_code, prefix = excluded.prefix, name = excluded.name, waypoint_type = excluded.waypoint_type, lat = excluded.lat, lon = excluded.lon, comment = excluded.comment, url = excluded.url, updated_at = datetime('now')");
    st->bind(1, w.code).bind(2, w.parent_gc_code).bind(3, w.prefix).bind(4, w.name).bind(5, w.waypoint_type);
    st->bind(6, w.lat).bind(7, w.lon).bind(8, w.comment).bind(9, w.url);
    st->run();
}

std::vector<std::string> remove_waypoints_any_case(db::StatementCache& cache, std::string_view code) {
    // Codes that differ only in case can belong to several caches: with "wp1" under GC1 and "WP1"
    // under GC2, both parents are returned. DISTINCT names a parent once even if two of its rows
    // match. As in remove_log, this must run before the delete.
    auto holders = codes_of(cache, "SELECT DISTINCT parent_gc_code FROM waypoints WHERE UPPER(code) = UPPER(?1)", code);
    if (run_keyed(cache, "DELETE FROM waypoints WHERE UPPER(code) = UPPER(?1)", code) == 0) return {};
    return holders;
}

}  // namespace sorvane::caches
