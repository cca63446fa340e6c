/*
 * Reads rows of `caches` into CacheRecord purely by column position. Three select texts, for one
 * cache, for batched details and for the list, fill the same positions 0 to 43, so one template,
 * read_row_into, serves them all, whether the row is a live statement or a copied one. A column
 * added, moved or removed has to change in every select text and in the template at once.
 * query_cache_row runs the single-cache select and lets database errors through for the caller to
 * word.
 */
#include "db/caches/cache_rows.h"

#include "db/caches/column_reading.h"

#include <string>

namespace sorvane::caches {

namespace {

// The row's own columns, descriptions included, split where the three counts
// stand: the single-cache query counts the child rows, a batched read counts
// the rows it loads itself.
constexpr const char* kDetailColumnsHead =
    "SELECT c.id, c.gc_code, c.cache_id, c.name, c.cache_type, c.container, c.difficulty, c.terrain, "
    "c.favorite_points, c.lat, c.lon, c.placed_by, c.owner, c.owner_id, c.placed_date, c.country, c.state, "
    "c.available, c.archived, c.found, c.short_description, c.short_description_html, c.long_description, "
    "c.long_description_html, c.encoded_hints, c.url, c.gpx_desc, c.sym, c.imported_at, ";
// Starts at position 32, right after the three counts at 29 to 31. It ends with the FROM clause so
// that a condition can be appended.
constexpr const char* kDetailColumnsTail =
    "c.user_data_1, c.user_data_2, c.user_data_3, c.user_data_4, c.has_corrected_coords, c.orig_lat, c.orig_lon, "
    "c.found_date, c.elevation, c.found_log_id, c.user_flag, c.personal_note "
    "FROM caches c";

// Each count is its own subquery, so a cache without children still yields its row with 0. Joining
// the child tables instead would multiply rows: 2 waypoints and 3 logs would give 6 rows for one
// cache.
const std::string kSingleCacheQuery = std::string(kDetailColumnsHead) +
                                      "(SELECT COUNT(*) FROM waypoints w WHERE w.parent_gc_code = c.gc_code) AS wp_count, "
                                      "(SELECT COUNT(*) FROM cache_logs l WHERE l.gc_code = c.gc_code) AS log_count, "
                                      "(SELECT COUNT(*) FROM cache_attributes a WHERE a.gc_code = c.gc_code) AS attr_count, " +
                                      kDetailColumnsTail + " WHERE c.gc_code = ?1";

// The cast loses nothing for these selects, whose count columns hold either COUNT(*) or the
// literal 0, neither of which can be negative.
template <class Row>
uint64_t read_count(const Row& st, int col) {
    return static_cast<uint64_t>(read_integer(st, col));
}

}  // namespace

// NULL stands in for the texts at positions 20, 22 and 26, so the columns after them keep their
// numbers; dropping one would shift every later read by one. The two html flags at 21 and 23 are
// still selected.
const char* const kCacheListQuery =
    "SELECT c.id, c.gc_code, c.cache_id, c.name, c.cache_type, c.container, c.difficulty, c.terrain, "
    "c.favorite_points, c.lat, c.lon, c.placed_by, c.owner, c.owner_id, c.placed_date, c.country, c.state, "
    "c.available, c.archived, c.found, NULL, c.short_description_html, NULL, "
    "c.long_description_html, c.encoded_hints, c.url, NULL, c.sym, c.imported_at, "
    "0 AS wp_count, 0 AS log_count, 0 AS attr_count, "
    "c.user_data_1, c.user_data_2, c.user_data_3, c.user_data_4, c.has_corrected_coords, c.orig_lat, c.orig_lon, "
    "c.found_date, c.elevation, c.found_log_id, c.user_flag, c.personal_note "
    "FROM caches c";

// Built at run time during start-up, so initialisers of globals in other source files must not use
// it: their order relative to this one is not fixed.
const std::string kCacheDetailColumns =
    std::string(kDetailColumnsHead) + "0 AS wp_count, 0 AS log_count, 0 AS attr_count, " + kDetailColumnsTail;

namespace {

// Fields are assigned in position order, so a column that throws leaves the record mixed: if
// position 9 is refused, the fields from 0 to 8 already belong to the new row. Attributes, recent
// logs and the other log summary fields are not touched, so a caller that reuses a record must
// reset them itself.
template <class Row>
void read_row_into(const Row& st, CacheRecord& r) {
    r.id = read_integer(st, 0);
    // Assigning the view copies the bytes into the record's own string, which can keep its old
    // buffer; the record doesn't point into the row.
    r.gc_code = read_text_view(st, 1);
    read_opt_text_into(st, 2, r.cache_id);
    r.name = read_text_view(st, 3);
    r.cache_type = read_text_view(st, 4);
    r.container = read_text_view(st, 5);
    r.difficulty = read_opt_real(st, 6);
    r.terrain = read_opt_real(st, 7);
    r.favorite_points = read_opt_integer(st, 8);
    r.lat = read_real(st, 9);
    r.lon = read_real(st, 10);
    read_opt_text_into(st, 11, r.placed_by);
    read_opt_text_into(st, 12, r.owner);
    read_opt_text_into(st, 13, r.owner_id);
    read_opt_text_into(st, 14, r.placed_date);
    read_opt_text_into(st, 15, r.country);
    read_opt_text_into(st, 16, r.state);
    r.available = read_flag(st, 17);
    r.archived = read_flag(st, 18);
    r.found = read_flag(st, 19);
    read_opt_text_into(st, 20, r.short_description);
    r.short_description_html = read_flag(st, 21);
    read_opt_text_into(st, 22, r.long_description);
    r.long_description_html = read_flag(st, 23);
    read_opt_text_into(st, 24, r.encoded_hints);
    read_opt_text_into(st, 25, r.url);
    read_opt_text_into(st, 26, r.gpx_desc);
    read_opt_text_into(st, 27, r.sym);
    r.imported_at = read_text_view(st, 28);
    r.waypoint_count = read_count(st, 29);
    r.log_count = read_count(st, 30);
    r.attribute_count = read_count(st, 31);
    read_opt_text_into(st, 32, r.user_data_1);
    read_opt_text_into(st, 33, r.user_data_2);
    read_opt_text_into(st, 34, r.user_data_3);
    read_opt_text_into(st, 35, r.user_data_4);
    // From here the select's order differs from the struct's, so go by the number and not by the
    // field's place in CacheRecord.
    r.has_corrected_coords = read_flag(st, 36);
    r.orig_lat = read_opt_real(st, 37);
    r.orig_lon = read_opt_real(st, 38);
    read_opt_text_into(st, 39, r.found_date);
    r.elevation = read_opt_real(st, 40);
    r.found_log_id = read_opt_integer(st, 41);
    r.user_flag = read_flag(st, 42);
    read_opt_text_into(st, 43, r.personal_note);
}

}  // namespace

void read_cache_row_into(const db::Statement& st, CacheRecord& r) { read_row_into(st, r); }
void read_cache_row_into(const CopiedRow& row, CacheRecord& r) { read_row_into(row, r); }

CacheRecord read_cache_row(const db::Statement& st) {
    // A fresh record for each row keeps the lists and the log summary empty, which the reading
    // variant alone would not ensure.
    CacheRecord r;
    read_cache_row_into(st, r);
    return r;
}

CacheRecord query_cache_row(db::Connection& conn, std::string_view gc_code) {
    auto st = conn.prepare(kSingleCacheQuery);
    st.bind(1, gc_code);
    // The code is the only condition, so no row means no such cache; the counts can't cause this,
    // as they are subqueries.
    if (!st.step()) throw NoRowsError();
    return read_cache_row(st);
}

}  // namespace sorvane::caches
