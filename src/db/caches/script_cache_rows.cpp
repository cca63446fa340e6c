/*
 * Feeds cache rows to a visitor callback, either a whole set ordered by code or a single cache
 * found by its code. Both build on one SELECT with a different suffix, so the column positions are
 * the same for each visitor. The set visit prepares its statement afresh, while the single lookup
 * takes its statements from the caller's cache. Two small helpers count the caches and list their
 * codes by row id.
 */
#include "db/caches/script_cache_rows.h"

#include "util/gc_code.h"
#include "util/unicode_text.h"

#include <string>

namespace sorvane::caches {

namespace {

// The columns in the order of ScriptCacheRow::Column.
constexpr const char* kCacheSelect =
    "SELECT c.gc_code, c.name, c.cache_type, c.container, c.difficulty, c.terrain, c.favorite_points, c.lat, "
    "c.lon, c.has_corrected_coords, c.orig_lat, c.orig_lon, c.owner, c.placed_date, c.country, c.state, "
    "c.available, c.archived, c.found, c.found_date, c.short_description, c.long_description, c.encoded_hints, "
    "c.url, c.user_data_1, c.user_data_2, c.user_data_3, c.user_data_4, "
    "(SELECT COUNT(*) FROM waypoints w WHERE w.parent_gc_code = c.gc_code), "
    "(SELECT COUNT(*) FROM cache_logs l WHERE l.gc_code = c.gc_code), "
    "(SELECT COUNT(*) FROM cache_attributes a WHERE a.gc_code = c.gc_code), c.elevation, c.placed_by, "
    "c.owner_id, c.cache_id, c.found_log_id, c.short_description_html, c.long_description_html, c.gpx_desc, "
    "c.sym, c.user_flag, c.personal_note FROM caches c";

std::string cache_select(std::string_view suffix) { return std::string(kCacheSelect) + std::string(suffix); }

const char* set_suffix(ScriptCacheSet set) {
    switch (set) {
        case ScriptCacheSet::Flagged: return " WHERE c.user_flag != 0 ORDER BY c.gc_code ASC";
        case ScriptCacheSet::WithNote:
            // COALESCE makes a NULL note an empty text, so missing notes and those of spaces alone
            // are both left out.
            return " WHERE TRIM(COALESCE(c.personal_note, '')) != '' ORDER BY c.gc_code ASC";
        case ScriptCacheSet::All: break;
    }
    return " ORDER BY c.gc_code ASC";
}

bool visit_one(db::StatementCache& cache, const std::string& sql, std::string_view code, const ScriptCacheVisit& visit) {
    auto st = cache.use(sql);
    st->bind(1, code);
    if (!st->step()) return false;
    // The visit runs while the statement still stands on the row the object is built from.
    visit(ScriptCacheRow(*st));
    return true;
}

}  // namespace

void visit_script_caches(db::Connection& conn, ScriptCacheSet set, const ScriptCacheVisit& visit) {
    auto st = conn.prepare(cache_select(set_suffix(set)));
    while (st.step()) visit(ScriptCacheRow(st));
}

// Tries the cheap exact matches before the one that ignores case. For gc1a, a row stored as gc1a
// answers at once and one stored as GC1A answers on the normalized code; Gc1a is reached only by
// the last query, whose UPPER on the column keeps a plain index on gc_code from being used.
bool visit_script_cache(db::StatementCache& cache, std::string_view code, const ScriptCacheVisit& visit) {
    static const std::string kExact = cache_select(" WHERE c.gc_code = ?1 LIMIT 1");
    static const std::string kAnyCase = cache_select(" WHERE UPPER(c.gc_code) = UPPER(?1) LIMIT 1");
    const std::string_view trimmed = trim_white_space(code);
    if (trimmed.empty()) return false;
    if (visit_one(cache, kExact, trimmed, visit)) return true;
    const std::string upper = normalized_gc_code(trimmed);
    // Skipped when normalizing changed nothing, as the same query has just missed.
    if (upper != trimmed && visit_one(cache, kExact, upper, visit)) return true;
    return visit_one(cache, kAnyCase, trimmed, visit);
}

int64_t count_caches(db::Connection& conn) {
    auto st = conn.prepare("SELECT COUNT(*) FROM caches");
    // COUNT(*) yields one row even for an empty table, so the result of the step needs no test.
    st.step();
    return read_integer(st, 0);
}

std::vector<std::string> codes_in_row_order(db::Connection& conn) {
    auto st = conn.prepare("SELECT gc_code FROM caches ORDER BY id");
    std::vector<std::string> codes;
    while (st.step()) codes.emplace_back(read_text_view(st, 0));
    return codes;
}

}  // namespace sorvane::caches
