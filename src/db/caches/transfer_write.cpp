/*
 * Writes loaded caches into a target database inside one transaction. For each cache the target's
 * imported_at is looked up, the conflict policy decides, and a cache that passes has its row
 * upserted, its attributes replaced and its waypoints and logs upserted. One set of prepared
 * statements serves the whole run, each reset before it is bound again. The description index is
 * flushed after the last row and before the commit.
 */
#include "db/caches/transfer_write.h"

#include "db/fts/description_index.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <optional>

namespace sorvane::caches {

namespace {

// Every column takes the source's value, NULLs included, with these
// exceptions: elevation and found_log_id keep the target's value where the
// source has none, and so do the user's own fields (note, user data), since
// a move into the finds collection must not wipe what the user wrote there;
// a flag set in the target stays set.
constexpr const char* kCacheUpsertSql =
    "INSERT INTO caches ({}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
    "?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34, ?35, ?36, ?37, ?38, ?39, ?40) "
    "ON CONFLICT(gc_code) DO UPDATE SET cache_id = excluded.cache_id, name = excluded.name, "
    "cache_type = excluded.cache_type, container = excluded.container, difficulty = excluded.difficulty, "
    "terrain = excluded.terrain, favorite_points = excluded.favorite_points, lat = excluded.lat, lon = excluded.lon, "
    "has_corrected_coords = excluded.has_corrected_coords, orig_lat = excluded.orig_lat, "
    "orig_lon = excluded.orig_lon, placed_by = excluded.placed_by, owner = excluded.owner, "
    "owner_id = excluded.owner_id, placed_date = excluded.placed_date, country = excluded.country, "
    "state = excluded.state, available = excluded.available, archived = excluded.archived, found = excluded.found, "
    "found_date = excluded.found_date, short_description = excluded.short_description, "
    "short_description_html = excluded.short_description_html, long_description = excluded.long_description, "
    "long_description_html = excluded.long_description_html, encoded_hints = excluded.encoded_hints, "
    "url = excluded.url, gpx_desc = excluded.gpx_desc, sym = excluded.sym, "
    "user_data_1 = COALESCE(excluded.user_data_1, caches.user_data_1), "
    "user_data_2 = COALESCE(excluded.user_data_2, caches.user_data_2), "
    "user_data_3 = COALESCE(excluded.user_data_3, caches.user_data_3), "
    "user_data_4 = COALESCE(excluded.user_data_4, caches.user_data_4), imported_at = excluded.imported_at, "
    "elevation = COALESCE(excluded.elevation, caches.elevation), "
    "found_log_id = COALESCE(excluded.found_log_id, caches.found_log_id), "
    "user_flag = CASE WHEN caches.user_flag <> 0 THEN caches.user_flag ELSE excluded.user_flag END, "
    "personal_note = COALESCE(excluded.personal_note, caches.personal_note)";

// A waypoint code the target already has is taken over with its parent, so the row then belongs to
// the cache being written. The placeholders follow kWaypointColumns by position.
constexpr const char* kWaypointUpsertSql =
    "INSERT INTO waypoints ({}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT(code) DO UPDATE SET "
    "parent_gc_code = excluded.parent_gc_code, prefix = excluded.prefix, name = excluded.name, "
    "waypoint_type = excluded.waypoint_type, lat = excluded.lat, lon = excluded.lon, comment = excluded.comment, "
    "url = excluded.url, updated_at = excluded.updated_at";

// The update part leaves gc_code out: a log the target already has gets new content but stays
// under the code it had.
constexpr const char* kLogUpsertSql =
    "INSERT INTO cache_logs ({}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT(log_id) DO UPDATE SET "
    "log_date = excluded.log_date, log_type = excluded.log_type, finder = excluded.finder, "
    "finder_id = excluded.finder_id, text = excluded.text, encoded = excluded.encoded, log_lat = excluded.log_lat, "
    "log_lon = excluded.log_lon";

struct TargetStatements {
    db::Statement presence;
    db::Statement cache_upsert;
    db::Statement attribute_delete;
    db::Statement attribute_insert;
    db::Statement waypoint_upsert;
    db::Statement log_upsert;
};

db::Statement prepare_or_fail(db::Connection& conn, const std::string& sql) {
    try {
        return conn.prepare(sql);
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());
    }
}

// Each upsert's braces are filled with the column list the loader selects by, so value i of a row
// meets placeholder i + 1. The entries initialise the members by position and must keep the order
// of TargetStatements. All are prepared before the first write, so a missing table or column fails
// early.
TargetStatements prepare_target(db::Connection& target) {
    return TargetStatements{
        prepare_or_fail(target, "SELECT imported_at FROM caches WHERE gc_code = ?1"),
        prepare_or_fail(target, fmt::format(fmt::runtime(kCacheUpsertSql), kCacheColumns)),
        prepare_or_fail(target, "DELETE FROM cache_attributes WHERE gc_code = ?1"),
        prepare_or_fail(target,
                        "INSERT OR REPLACE INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES (?1, ?2, ?3, ?4)"),
        prepare_or_fail(target, fmt::format(fmt::runtime(kWaypointUpsertSql), kWaypointColumns)),
        prepare_or_fail(target, fmt::format(fmt::runtime(kLogUpsertSql), kLogColumns)),
    };
}

struct Presence {
    // True only together with a text imported_at, which should_write relies on when it
    // dereferences the value.
    bool held = false;
    std::optional<std::string> imported_at;  // the target's, when it is text
};

// A row whose imported_at is not text counts as not held (it is replaced);
// a failing query fails the transfer rather than being mistaken for "absent".
Presence presence_of(db::Statement& st, const std::string& code) {
    try {
        st.reset();
        st.bind(1, code);
        if (!st.step()) return {};
        // The row does exist here, so the write runs the upsert's update part under whatever
        // policy, yet the cache is counted as copied.
        if (st.column_type(0) != SQLITE_TEXT) return {};
        return Presence{true, st.get_text(0)};
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Cache '{}' konnte nicht übertragen werden: {}", code, e.what()));
    }
}

bool should_write(const Presence& p, const TransferCache& cache, ConflictPolicy policy) {
    if (!p.held) return true;
    switch (policy) {
        case ConflictPolicy::Skip: return false;
        // An equal stamp is not newer: "2024-05-01" against the same text is skipped, "2024-05-02"
        // is written. Text order matches time order only while both sides use one format.
        case ConflictPolicy::Newer: return cache.imported_at() > *p.imported_at;  // byte order, longer wins a tie
        case ConflictPolicy::Overwrite: return true;
    }
    return true;
}

// SQLite refuses to bind a statement that was stepped and not reset, so the reset comes first.
// Bindings outlive a reset, but the row fills every placeholder, NULLs included, so no earlier
// value stays behind.
void run_with(db::Statement& st, const SqlRow& row, int first = 1) {
    st.reset();
    bind_row(st, row, first);
    st.run();
}

void write_cache(TargetStatements& s, const TransferCache& cache, WriteCounts& counts) {
    const std::string& code = cache.stored_code();
    try {
        run_with(s.cache_upsert, cache.cache);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Cache '{}' konnte nicht übertragen werden: {}", code, e.what()));
    }
    try {
        // Attributes are replaced as a set, so those the source lacks vanish from the target.
        // Waypoints and logs below are only upserted, and target rows the source lacks stay.
        s.attribute_delete.reset();
        s.attribute_delete.bind(1, code);
        s.attribute_delete.run();
        for (const auto& attribute : cache.attributes) {
            s.attribute_insert.reset();
            s.attribute_insert.bind(1, code);
            // The attribute row holds attribute_id, inc and name without the cache's code, so the
            // code takes ?1 and the values start at ?2.
            bind_row(s.attribute_insert, attribute, 2);
            s.attribute_insert.run();
        }
        for (const auto& waypoint : cache.waypoints) {
            run_with(s.waypoint_upsert, waypoint);
            ++counts.waypoints;
        }
        for (const auto& log : cache.logs) {
            run_with(s.log_upsert, log);
            ++counts.logs;
        }
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());
    }
}

}  // namespace

WriteCounts write_transfer_caches(db::Connection& target, const std::vector<TransferCache>& caches,
                                  ConflictPolicy policy, const WriteHooks& hooks) {
    // Optional, so that the transaction can be opened inside the try and still live until the
    // function ends.
    std::optional<db::Transaction> tx;
    try {
        tx.emplace(target);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Ziel-Transaktion fehlgeschlagen: {}", e.what()));
    }
    WriteCounts counts;
    {
        // The enclosing block ends the statements' life before the index flush and the commit.
        TargetStatements s = prepare_target(target);
        for (size_t k = 0; k < caches.size(); ++k) {
            const TransferCache& cache = caches[k];
            const Presence presence = presence_of(s.presence, cache.stored_code());
            if (!should_write(presence, cache, policy)) {
                ++counts.skipped;
            } else {
                write_cache(s, cache, counts);
                counts.written_codes.push_back(cache.stored_code());
                // Goes by the presence read before the write; afterwards the row would be there in
                // either case.
                ++(presence.held ? counts.updated : counts.copied);
            }
            // Told for skipped caches too, so the last call gives the length of the list.
            if (hooks.cache_done) hooks.cache_done(k + 1);
        }
    }
    // A hook that throws, here or below, leaves the function before the commit is reached.
    if (hooks.before_index) hooks.before_index();
    fts::flush_description_index(target);
    if (hooks.before_commit) hooks.before_commit();
    try {
        // The counts are returned only once this has succeeded.
        tx->commit();
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Zieldatenbank konnte nicht gespeichert werden: {}", e.what()));
    }
    return counts;
}

}  // namespace sorvane::caches
