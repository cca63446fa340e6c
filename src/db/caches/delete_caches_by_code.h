#pragma once
// Deletes caches with everything that belongs to them (waypoints, attributes,
// logs, then the cache row) for a list of exact codes, in one transaction:
// all listed caches go, or none. Used by the deletion commands, the transfer
// and the pocket-query housekeeping. The caller holds the AppState lock and
// writes the error log itself.
#include "core/app_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorvane::caches {

// Answers the number of cache rows deleted (0 at once for an empty list).
// Without an open collection: UserError "Keine aktive Datenbank geöffnet.";
// any database failure rolls back and throws UserError with its German text.
uint64_t delete_caches_by_code(AppStateInner& state, const std::vector<std::string>& codes);
uint64_t delete_caches_by_code(db::Connection* conn, const std::vector<std::string>& codes);

// One cache with its child rows, in whatever transaction the caller holds;
// answers the cache rows removed (0 or 1). Failures throw db::SqliteError.
int64_t delete_cache_rows(db::Connection& conn, std::string_view code);

}  // namespace sorvane::caches
