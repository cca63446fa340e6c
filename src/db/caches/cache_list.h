#pragma once
// The whole cache list of the open collection: one pass over `caches`, one
// grouped count over `waypoints`, one ordered pass over `cache_logs` and one
// pass over `cache_attributes`, joined in memory by exact GC code.
#include "db/caches/cache_record.h"
#include "lib/app_state.h"

#include <string>
#include <vector>

namespace sorvane::caches {

// Every cache by GC code (byte order), without descriptions; an empty list
// without an open collection. The caller holds the AppState lock. Throws
// UserError with the list's German texts.
std::vector<CacheRecord> load_all_caches(AppStateInner& state);
std::vector<CacheRecord> load_all_caches(db::Connection* conn);

// The same list as JSON text (an array of CacheRecord), written straight from
// the rows without building the records first: the answer of get_caches.
// Equal to cache_list_json_text(load_all_caches(conn)).
std::string load_cache_list_json(db::Connection* conn);

}  // namespace sorvane::caches
