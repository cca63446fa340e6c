/*
 * Stores a batch of waypoints keyed on their code and tells inserted, updated and refused rows
 * apart. One transaction spans the batch: the writer prepares its upsert within it, runs it once
 * per waypoint, and the commit follows the last one. The upsert's change count shows a refusal and
 * the connection's last insert rowid an insert, so both are read before another statement runs.
 */
#include "db/caches/upsert/cache_upsert.h"

#include "db/caches/edit_support.h"
#include "db/caches/upsert/upsert_steps.h"
#include "core/user_error.h"
#include "util/gc_code.h"

#include <fmt/format.h>

namespace sorvane::gpx {
namespace {

// A stored parent 'gc1a' matches an incoming 'GC1A' and is rewritten in upper case; against 'GC2B'
// the WHERE fails and the run changes 0 rows.
constexpr const char* kWaypointUpsert =
    "INSERT INTO waypoints (code, parent_gc_code, prefix, name, waypoint_type, lat, lon, comment, url, updated_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, datetime('now'))\n"
    "ON CONFLICT(code) DO UPDATE SET parent_gc_code = excluded.parent_gc_code, prefix = excluded.prefix,\n"
    "    name = excluded.name, waypoint_type = excluded.waypoint_type, lat = excluded.lat, lon = excluded.lon,\n"
    "    comment = excluded.comment, url = excluded.url, updated_at = datetime('now')\n"
    // A waypoint stored for another cache stays where it is.
    "WHERE waypoints.parent_gc_code = excluded.parent_gc_code COLLATE NOCASE";

class WaypointWriter {
public:
    explicit WaypointWriter(db::Connection& conn)
        : conn_(conn),
          owner_(upsert::prepare(conn, "SELECT parent_gc_code FROM waypoints WHERE code = ?1")),
          store_(upsert::prepare(conn, kWaypointUpsert)) {
        // The texts belong to the waypoint and to the local parent of write(), which outlive the
        // run; each call binds all nine parameters again.
        store_.borrow_bound_texts();
    }

    void write(const GpxWaypoint& waypoint, WaypointWriteResult& result) {
        const std::string parent = normalized_gc_code(waypoint.parent_gc_code);
        std::int64_t changed = 0;
        try {
            store_.rewind();
            store_.bind(1, waypoint.code).bind(2, parent).bind(3, waypoint.prefix).bind(4, waypoint.name);
            store_.bind(5, waypoint.waypoint_type).bind(6, waypoint.lat).bind(7, waypoint.lon);
            store_.bind(8, waypoint.comment).bind(9, waypoint.url);
            // The update branch leaves the last insert rowid untouched, so without this 0 the
            // rowid of an earlier insert would make an update count as imported.
            conn_.set_last_insert_rowid(0);
            changed = store_.run();
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Fehler beim Speichern von Wegpunkt '{}': {}", waypoint.code, e.what()));
        }
        if (changed == 0) {
            const std::string owner = upsert::lookup_text(owner_, waypoint.code).value_or("");
            result.warnings.push_back(fmt::format("Wegpunkt '{}' gehört zu Cache '{}' und wurde für '{}' nicht übernommen.",
                                                  waypoint.code, owner, parent));
            return;
        }
        const bool inserted = conn_.last_insert_rowid() != 0;
        // A refused waypoint has already returned, so it cannot flag the parent it names.
        if (correction_marker(waypoint) != CorrectionMarker::None) mark_parent(parent);
        ++(inserted ? result.imported : result.updated);
    }

private:
    // Whether the parent is stored, or the flag can be set at all, does not matter.
    void mark_parent(const std::string& parent) {
        try {
            // Prepared at the first marker, then reused; conn_.prepare is called directly so that
            // a failure arrives as the SqliteError caught below.
            if (!mark_) mark_.emplace(conn_.prepare("UPDATE caches SET has_corrected_coords = 1 WHERE gc_code = ?1"));
            mark_->reset();
            mark_->bind(1, parent).run();
        } catch (const db::SqliteError&) {
        }
    }

    db::Connection& conn_;
    db::Statement owner_;
    db::Statement store_;
    std::optional<db::Statement> mark_;
};

}  // namespace

WaypointWriteResult write_imported_waypoints(db::Connection* slot, const std::vector<GpxWaypoint>& waypoints) {
    db::Connection& conn = upsert::require_connection(slot);
    const auto transaction = caches::begin_transaction(conn);
    WaypointWriter writer(conn);
    WaypointWriteResult result;
    for (const GpxWaypoint& waypoint : waypoints) writer.write(waypoint, result);
    caches::commit_transaction(*transaction);
    return result;
}

}  // namespace sorvane::gpx
