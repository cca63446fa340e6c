#pragma once
// The answer of create and update once the change is committed: the cache
// read back as load_cache_detail builds it (attributes and log summary
// included). When that read fails the change is still stored, so the command
// answers success with the record assembled from what it wrote, and the read
// failure goes to the error log.
#include "db/caches/cache_edit_request.h"
#include "db/caches/cache_record.h"
#include "db/caches/original_coords.h"
#include "db/sqlite.h"
#include "util/json.h"

#include <string>
#include <string_view>

namespace sorvane::caches {

// Appended to the INSERT and the UPDATE: the columns that the edit does not
// write, for the record to answer when the read-back fails.
extern const char* const kStoredRowReturning;

struct StoredRowFacts {
    int64_t id = 0;
    std::string imported_at;
    std::optional<std::string> cache_id;
    std::optional<std::string> placed_by;
    std::optional<std::string> owner_id;
    std::optional<int64_t> found_log_id;
    bool short_description_html = false;
    bool long_description_html = false;
    std::optional<std::string> gpx_desc;
    std::optional<std::string> sym;
};

// Reads the RETURNING columns; a value that cannot be read is left empty.
StoredRowFacts read_stored_row_facts(const db::Statement& st);

// The record of the written values. The waypoint and log figures are
// unknown and stay empty; the attributes are known when they were sent.
CacheRecord record_from_written_values(std::string_view gc_code, const UpdateGeocache& values,
                                       const OriginalCoords& orig, const StoredRowFacts& facts);

// Reads the cache back; on failure logs "{reload_text}" (with the cause)
// under `category` and answers `fallback`.
Json answer_stored_cache(db::Connection& conn, std::string_view gc_code, const char* reload_text,
                         std::string_view category, const CacheRecord& fallback);

}  // namespace sorvane::caches
