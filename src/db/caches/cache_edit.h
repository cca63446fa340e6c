#pragma once
// Creation and update of one cache from the editor's UpdateGeocache. Both run
// in one transaction and answer the stored cache's full record.
#include "db/caches/cache_edit_request.h"
#include "core/app_state.h"
#include "util/json.h"

namespace sorvane::caches {

inline constexpr const char* kEmptyCacheName = "Der Cache-Name darf nicht leer sein.";
inline constexpr const char* kInvalidCoordinates =
    "Ungültige Koordinaten (Breitengrad -90..90, Längengrad -180..180).";

// A given url is kept; else the short-link address for codes beginning with "GC".
std::optional<std::string> default_listing_url(const std::optional<std::string>& url, std::string_view code);

// The caller holds the lock; failures throw UserError (not yet logged).
Json update_cache(AppStateInner& state, const UpdateGeocache& data);
Json create_cache(AppStateInner& state, const UpdateGeocache& data);

}  // namespace sorvane::caches
