#pragma once
// DbStatus: the picture of the collection files that the database manager
// shows. Built under the AppState lock; building it never fails.
#include "util/json.h"

#include <cstdint>

namespace sorvane {
struct AppStateInner;
}

namespace sorvane::db {

// {databasesDir, activePath, activeName, cacheCount, waypointCount, logCount,
//  recentDatabases: [{path, name, exists, isManaged, sizeBytes}]}
Json build_database_status(AppStateInner& state);

// Rows of `caches` in the active collection; 0 without a connection.
// Throws UserError "Fehler beim Zählen der Caches: {}".
uint64_t count_caches(AppStateInner& state);

}  // namespace sorvane::db
