#pragma once
// Reads a GSAK database (GSAK's own SQLite file, usually "sqlite.db3") into the
// shared import records. Opens the file read-only, never creates it, writes
// nothing; safe to call from any thread without the state lock.
//
//   GsakReadResult read = imports::read_gsak_database(path);  // UserError with the German text
//
// Codes are keys in the collection's form (normalized_gc_code of util/gc_code.h): the cache code
// and every code that looks up attributes, logs, corrections and waypoint
// parents are trimmed and ASCII upper-cased alike, so none is orphaned by case
// or blanks.
#include "db/caches/imported_records.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sorvane::imports {

struct GsakReadResult {
    std::vector<gpx::GpxCache> caches;        // in the order of the caches statement
    std::vector<gpx::GpxWaypoint> waypoints;  // in row order, whatever their parent
    std::uint64_t skipped = 0;                // rows of Caches that gave no cache
};

GsakReadResult read_gsak_database(const std::filesystem::path& path);

// The name of a GSAK attribute id ("Attribute #{id}" for ids without one).
std::string gsak_attribute_name(std::int64_t id);

}  // namespace sorvane::imports
