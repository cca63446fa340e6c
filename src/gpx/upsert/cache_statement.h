#pragma once
// The caches upsert: one INSERT … ON CONFLICT(gc_code) DO UPDATE with the 39
// values of a GpxCache (?1 … ?39) and ?40 = whether the record carries cache
// data (0 for a bare waypoint read as a cache).
#include "db/sqlite.h"
#include "gpx/gpx_records.h"

#include <string>

namespace sorvane::gpx::upsert {

const std::string& cache_upsert_sql();

// Binds the record (its code already in key form) to a reset statement.
void bind_cache(db::Statement& statement, const GpxCache& cache, const std::string& gc_code);

}  // namespace sorvane::gpx::upsert
