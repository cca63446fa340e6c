#pragma once
// The whole cache list of the open collection: one pass over `caches`, one
// grouped count over `waypoints`, one ordered pass over `cache_logs` and one
// pass over `cache_attributes`, joined in memory by exact GC code.
#include "db/caches/cache_record.h"
#include "lib/app_state.h"

#include <vector>

namespace sorvane::caches {

// Every cache by GC code, without descriptions; an empty list without an open
// collection. The caller holds the AppState lock. Throws UserError.
std::vector<CacheRecord> load_all_caches(AppStateInner& state);
std::vector<CacheRecord> load_all_caches(db::Connection* conn);

}  // namespace sorvane::caches
