#pragma once
// How imported geocache records merge into a collection: the one upsert that
// the GPX, GSAK, Project-GC and pocket-query imports share.
//
//   Whole batch, own transaction (pocket query, GSAK):
//     CacheWriteResult r = gpx::write_imported_caches(state.connection.get(), caches);
//     WaypointWriteResult w = gpx::write_imported_waypoints(state.connection.get(), waypoints);
//   Inside a transaction of your own (one statement set per file):
//     gpx::CacheUpsert upsert(conn);
//     for (const GpxCache& c : caches) outcome = upsert.upsert(c, warnings);
//
// The key is the GC code, stored in upper case (a record's code is trimmed and
// upper-cased here, its logs follow it; a stored row that differs only in
// letter case is taken over and brought to upper case). A stored value is
// replaced by what the record says, except where the user's own data or a
// fact the record cannot know would be lost:
//   - found never goes back from 1 to 0;
//   - corrected coordinates of the stored cache stay when the record has none;
//     the record's position then refreshes the original coordinates;
//   - absent favourite points, user data, found date and log, elevation,
//     original coordinates, user flag and personal note keep the stored value;
//   - a bare waypoint read as a cache (has_cache_data false) only fills in
//     what it knows; name, type, container, ratings, owner, status,
//     descriptions and hints of a stored cache stay.
// A log or waypoint whose code is stored for another cache is left where it
// is and reported as a warning.
//
// The records and the upsert keep the namespace gpx of the readers that fill
// them. The caller holds the application-state lock for the whole call. Failures
// throw UserError with the German step text (item_save_error, ...), after which
// nothing of the batch stays; counts and warnings are only valid after commit.
#include "db/sqlite.h"
#include "db/caches/imported_records.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::gpx {

// What one cache of an upsert did.
struct UpsertOutcome {
    bool existed = false;  // the cache was stored before: counts as updated
    std::uint64_t logs_imported = 0;
    std::uint64_t logs_updated = 0;
};

struct CacheWriteCounts {
    std::uint64_t imported = 0;
    std::uint64_t updated = 0;
    std::uint64_t logs_imported = 0;
    std::uint64_t logs_updated = 0;

    void add(const UpsertOutcome& outcome);
};

// The prepared statements of the per-cache step, for use inside a transaction
// that the caller has open on `conn`; prepared once, reused for every record.
class CacheUpsert {
public:
    explicit CacheUpsert(db::Connection& conn);  // UserError with the database's text
    ~CacheUpsert();
    CacheUpsert(const CacheUpsert&) = delete;
    CacheUpsert& operator=(const CacheUpsert&) = delete;

    // Writes the cache row, its attributes (replaced only when the record has
    // any) and its logs. Warnings about logs of other caches go to `warnings`.
    UpsertOutcome upsert(const GpxCache& cache, std::vector<std::string>& warnings);

private:
    class Statements;
    std::unique_ptr<Statements> statements_;
};

struct CacheWriteResult {
    CacheWriteCounts counts;
    std::vector<std::string> warnings;
};

// Called with 0 once the transaction has begun, then after each cache with
// the number written so far.
using CacheWriteProgress = std::function<void(std::size_t written)>;

// Every record in one transaction. Without a connection: UserError
// kNoActiveDbLong (also for an empty list).
CacheWriteResult write_imported_caches(db::Connection* conn, const std::vector<GpxCache>& caches,
                                       const CacheWriteProgress& on_progress = {});

struct WaypointWriteResult {
    std::uint64_t imported = 0;
    std::uint64_t updated = 0;
    std::vector<std::string> warnings;
};

// Every waypoint in one transaction, keyed on its code; the parent code is
// stored in upper case. A waypoint that marks corrected coordinates sets the
// flag of its stored parent. Without a connection: UserError kNoActiveDbLong.
WaypointWriteResult write_imported_waypoints(db::Connection* conn, const std::vector<GpxWaypoint>& waypoints);

}  // namespace sorvane::gpx
