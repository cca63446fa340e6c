#pragma once
// Creation and update of one cache from the editor's UpdateGeocache. Both run
// in one transaction and answer the stored cache's full record.
#include "db/caches/cache_edit_request.h"
#include "db/caches/cache_record.h"
#include "db/sqlite.h"
#include "core/app_state.h"
#include "util/json.h"

namespace sorvane::caches {

inline constexpr const char* kEmptyCacheName = "Der Cache-Name darf nicht leer sein.";
inline constexpr const char* kInvalidCoordinates =
    "Ungültige Koordinaten (Breitengrad -90..90, Längengrad -180..180).";

// A given url is kept; else the short-link address for codes beginning with "GC".
std::optional<std::string> default_listing_url(const std::optional<std::string>& url, std::string_view code);

// What an edit wrote, on any connection, in a transaction of its own: the
// code as stored and the record of the values written. Failures throw
// UserError (not yet logged).
struct WrittenCache {
    std::string gc_code;
    CacheRecord record;
};
WrittenCache write_cache_update(db::Connection& conn, const UpdateGeocache& data);
WrittenCache write_new_cache(db::Connection& conn, const UpdateGeocache& data);

// The commands: the written cache read back as the answer. The caller holds
// the lock; failures throw UserError (not yet logged).
Json update_cache(AppStateInner& state, const UpdateGeocache& data);
Json create_cache(AppStateInner& state, const UpdateGeocache& data);

}  // namespace sorvane::caches
