/*
 * Loads parsed GPX records into a collection through four prepared statements and returns the
 * elapsed seconds. Opening the database, creating the schema and preparing the statements happen
 * before the clock starts. Each cache row is followed by its own attributes and logs, and the
 * waypoints come last. The bound texts are borrowed from the records, which must stay unchanged
 * during the load.
 */
#include "bare_load.h"

#include "db/schema.h"
#include "db/sqlite.h"

#include <chrono>

namespace sorvane::bench {
namespace {

// The parameter numbers must stay in step with bind_cache. A missing user_flag is stored as 0
// through COALESCE, and imported_at is filled in by SQLite itself.
constexpr const char* kCacheInsert =
    "INSERT INTO caches (gc_code, cache_id, name, cache_type, container, difficulty, terrain, favorite_points, lat,"
    " lon, placed_by, owner, owner_id, placed_date, country, state, available, archived, found, short_description,"
    " short_description_html, long_description, long_description_html, encoded_hints, url, gpx_desc, sym,"
    " user_data_1, user_data_2, user_data_3, user_data_4, has_corrected_coords, orig_lat, orig_lon, found_date,"
    " elevation, found_log_id, user_flag, personal_note, imported_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
    " ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31,"
    " ?32, ?33, ?34, ?35, ?36, ?37, COALESCE(?38, 0), ?39, datetime('now'))";
// An attribute that collides with a stored one replaces it, while a collision in the plain INSERTs
// is an error.
constexpr const char* kAttributeInsert =
    "INSERT OR REPLACE INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kLogInsert =
    "INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, finder_id, text, encoded, log_lat, log_lon)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
constexpr const char* kWaypointInsert =
    "INSERT INTO waypoints (code, parent_gc_code, prefix, name, waypoint_type, lat, lon, comment, url, updated_at)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, datetime('now'))";

// Keeps "not given" apart from false, so that the COALESCE in kCacheInsert decides what a missing
// value becomes.
std::optional<std::int64_t> flag(const std::optional<bool>& value) {
    if (!value) return std::nullopt;
    return *value ? 1 : 0;
}

// Binds all 39 parameters on every call. SQLite keeps old bindings across a reset, so one left out
// would carry over the previous cache's value.
void bind_cache(db::Statement& s, const gpx::GpxCache& c) {
    s.bind(1, c.gc_code).bind(2, c.cache_id).bind(3, c.name).bind(4, c.cache_type).bind(5, c.container);
    s.bind(6, c.difficulty).bind(7, c.terrain).bind(8, c.favorite_points).bind(9, c.lat).bind(10, c.lon);
    s.bind(11, c.placed_by).bind(12, c.owner).bind(13, c.owner_id).bind(14, c.placed_date);
    s.bind(15, c.country).bind(16, c.state).bind(17, c.available).bind(18, c.archived).bind(19, c.found);
    s.bind(20, c.short_description).bind(21, c.short_description_html);
    s.bind(22, c.long_description).bind(23, c.long_description_html);
    s.bind(24, c.encoded_hints).bind(25, c.url).bind(26, c.gpx_desc).bind(27, c.sym);
    s.bind(28, c.user_data_1).bind(29, c.user_data_2).bind(30, c.user_data_3).bind(31, c.user_data_4);
    s.bind(32, c.has_corrected_coords).bind(33, c.orig_lat).bind(34, c.orig_lon).bind(35, c.found_date);
    s.bind(36, c.elevation).bind(37, c.found_log_id).bind(38, flag(c.user_flag)).bind(39, c.personal_note);
}

}  // namespace

// No existing file is removed here, so the path must be a fresh one for the load to start empty.
double time_bare_load(const gpx::GpxReadResult& records, const std::filesystem::path& database,
                      BareSettings settings) {
    db::Connection conn = db::open_collection_connection(database);
    db::init_schema(conn);
    // A negative cache_size counts KiB instead of pages, and 0 turns the automatic checkpoint off.
    if (settings == BareSettings::ImportSettings) conn.exec("PRAGMA cache_size = -65536; PRAGMA wal_autocheckpoint = 0");
    db::Statement cache = conn.prepare(kCacheInsert), attribute = conn.prepare(kAttributeInsert),
                  log = conn.prepare(kLogInsert), waypoint = conn.prepare(kWaypointInsert);
    for (db::Statement* s : {&cache, &attribute, &log, &waypoint}) s->borrow_bound_texts();
    const auto start = std::chrono::steady_clock::now();
    conn.exec("BEGIN");
    for (const gpx::GpxCache& c : records.caches) {
        cache.rewind();
        bind_cache(cache, c);
        cache.run();
        for (const gpx::GpxAttribute& a : c.attributes) {
            attribute.rewind();
            attribute.bind(1, c.gc_code).bind(2, a.attribute_id).bind(3, a.inc).bind(4, a.name).run();
        }
        for (const gpx::GpxLog& l : c.logs) {
            log.rewind();
            log.bind(1, l.log_id).bind(2, c.gc_code).bind(3, l.log_date).bind(4, l.log_type).bind(5, l.finder);
            log.bind(6, l.finder_id).bind(7, l.text).bind(8, l.encoded).bind(9, l.log_lat).bind(10, l.log_lon).run();
        }
    }
    // Waypoints form one list beside the caches and carry their parent's code themselves, whereas
    // attributes and logs take it from the enclosing cache.
    for (const gpx::GpxWaypoint& w : records.waypoints) {
        waypoint.rewind();
        waypoint.bind(1, w.code).bind(2, w.parent_gc_code).bind(3, w.prefix).bind(4, w.name);
        waypoint.bind(5, w.waypoint_type).bind(6, w.lat).bind(7, w.lon).bind(8, w.comment).bind(9, w.url).run();
    }
    conn.exec("COMMIT");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace sorvane::bench
