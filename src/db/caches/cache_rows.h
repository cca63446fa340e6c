#pragma once
// Reading rows of table `caches` into CacheRecord. Both cache queries select
// the same 44 positions; the list query leaves out the descriptions and the
// counts, which the list attaches from its own scans.
#include "db/caches/cache_record.h"
#include "db/sqlite.h"

#include <string_view>

namespace sorvane::caches {

// All caches in stored order, without descriptions, counts 0; the list sorts
// them by code itself.
extern const char* const kCacheListQuery;

// One row by position; throws SqliteError (ColumnError) for the first column
// that the reading rules refuse. Lists and the log summary stay empty.
CacheRecord read_cache_row(const db::Statement& st);

// The row of exactly this code (case-sensitive) with its waypoint, log and
// attribute counts; throws NoRowsError when there is none.
CacheRecord query_cache_row(db::Connection& conn, std::string_view gc_code);

}  // namespace sorvane::caches
