/*
 * Builds the JSON answer to a committed create or update. The writing statement hands back the
 * columns the edit does not set, read_stored_row_facts collects them, and
 * record_from_written_values joins them with the sent values into a spare record. That record must
 * be ready before answer_stored_cache is called, which prefers a fresh read and falls back on the
 * spare when the read ends in a UserError.
 */
#include "db/caches/stored_cache_answer.h"

#include "db/caches/cache_json.h"
#include "db/caches/cache_loaders.h"
#include "db/caches/cache_rows.h"
#include "util/unicode_text.h"
#include "db/caches/column_reading.h"
#include "db/caches/log_summary.h"
#include "core/error_log.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <algorithm>

namespace sorvane::caches {

namespace {

// Runs one column read and turns a db::SqliteError into the type's empty value: 0, false, an empty
// string or nullopt. The return type is spelled out because an empty brace return gives nothing to
// deduce it from.
template <class Read>
auto lenient(Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const db::SqliteError&) {
        return {};
    }
}

// As the attribute loader orders them: the later entry of an id wins,
// applying ones first, each group by name.
std::vector<AttributeRef> written_attributes(const std::vector<UpdateCacheAttribute>& sent) {
    std::vector<UpdateCacheAttribute> rows;
    for (const auto& a : sent) {
        // Erasing before appending moves a repeated id to its later place: ids 7, 9, 7 become 9,
        // 7, with the second 7's inc and name.
        std::erase_if(rows, [&](const UpdateCacheAttribute& r) { return r.attribute_id == a.attribute_id; });
        rows.push_back({a.attribute_id, a.inc, std::string(trim_white_space(a.name))});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
        if (x.inc != y.inc) return x.inc;
        return x.name < y.name;
    });
    std::vector<AttributeRef> refs;
    for (const auto& r : rows) refs.push_back({r.attribute_id, r.inc});
    return refs;
}

}  // namespace

// Starts with a space so that it can follow the statement's text directly. The columns are read by
// position, id at 0 to sym at 9, so a change of order here must be made in read_stored_row_facts
// too.
const char* const kStoredRowReturning =
    " RETURNING id, imported_at, cache_id, placed_by, owner_id, found_log_id, short_description_html, "
    "long_description_html, gpx_desc, sym";

StoredRowFacts read_stored_row_facts(const db::Statement& st) {
    StoredRowFacts f;
    // Each column has its own guard, so one unreadable value does not cost the others.
    f.id = lenient([&] { return read_integer(st, 0); });
    f.imported_at = lenient([&] { return read_text(st, 1); });
    f.cache_id = lenient([&] { return read_opt_text(st, 2); });
    f.placed_by = lenient([&] { return read_opt_text(st, 3); });
    f.owner_id = lenient([&] { return read_opt_text(st, 4); });
    f.found_log_id = lenient([&] { return read_opt_integer(st, 5); });
    f.short_description_html = lenient([&] { return read_flag(st, 6); });
    f.long_description_html = lenient([&] { return read_flag(st, 7); });
    f.gpx_desc = lenient([&] { return read_opt_text(st, 8); });
    f.sym = lenient([&] { return read_opt_text(st, 9); });
    return f;
}

CacheRecord record_from_written_values(std::string_view gc_code, const UpdateGeocache& v, const OriginalCoords& orig,
                                       const StoredRowFacts& f) {
    CacheRecord r;
    r.id = f.id;
    r.gc_code = std::string(gc_code);
    r.cache_id = f.cache_id;
    r.name = v.name;
    r.cache_type = v.cache_type;
    r.container = v.container;
    r.difficulty = v.difficulty;
    r.terrain = v.terrain;
    r.favorite_points = v.favorite_points;
    r.lat = v.lat;
    r.lon = v.lon;
    r.elevation = v.elevation;
    r.has_corrected_coords = v.has_corrected_coords;
    r.orig_lat = orig.lat;
    r.orig_lon = orig.lon;
    r.placed_by = f.placed_by;
    r.owner = v.owner;
    r.owner_id = f.owner_id;
    r.placed_date = v.placed_date;
    r.country = v.country;
    r.state = v.state;
    r.available = v.available;
    r.archived = v.archived;
    r.found = v.found;
    r.found_date = v.found_date;
    r.found_log_id = f.found_log_id;
    r.short_description = v.short_description;
    r.short_description_html = f.short_description_html;
    r.long_description = v.long_description;
    r.long_description_html = f.long_description_html;
    r.encoded_hints = v.encoded_hints;
    r.url = v.url;
    r.gpx_desc = f.gpx_desc;
    r.sym = f.sym;
    r.imported_at = f.imported_at;
    // When no attributes were sent, the record keeps its defaults. The count is taken after
    // repeated ids are merged.
    if (v.attributes) {
        r.attributes = written_attributes(*v.attributes);
        r.attribute_count = r.attributes.size();
    }
    r.user_data_1 = v.user_data_1;
    r.user_data_2 = v.user_data_2;
    r.user_data_3 = v.user_data_3;
    r.user_data_4 = v.user_data_4;
    r.user_flag = v.user_flag;
    r.personal_note = v.personal_note;
    // Comes after the attributes are filled in, since the record is all it is given.
    apply_needs_maintenance_attribute(r);
    return r;
}

Json answer_stored_cache(db::Connection& conn, std::string_view gc_code, const char* reload_text,
                         std::string_view category, const CacheRecord& fallback) {
    try {
        CacheRecord record;
        // A database error of the row query becomes a UserError, the type the outer handler
        // catches. The text is a format string known only at run time, with the cause as its one
        // argument.
        try {
            record = query_cache_row(conn, gc_code);
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format(fmt::runtime(reload_text), e.what()));
        }
        complete_cache_detail(conn, record);
        return cache_record_to_json(record);
    } catch (const UserError& e) {
        write_error_log(category, e.what());
        return cache_record_to_json(fallback);
    }
}

}  // namespace sorvane::caches
