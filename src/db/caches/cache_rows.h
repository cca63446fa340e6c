#pragma once
// Reading rows of table `caches` into CacheRecord. Both cache queries select
// the same 44 positions; the list query leaves out the descriptions and the
// counts, which the list attaches from its own scans.
#include "db/caches/cache_record.h"
#include "db/caches/copied_rows.h"
#include "db/sqlite.h"

#include <string>
#include <string_view>

namespace sorvane::caches {

// All caches in stored order, without descriptions, counts 0; the list sorts
// them by code itself.
extern const char* const kCacheListQuery;

// Every column of the detail, descriptions included, from "caches c" without a
// condition; the counts stand as 0 for the reader to set.
extern const std::string kCacheDetailColumns;

// One row by position; throws SqliteError (ColumnError) for the first column
// that the reading rules refuse. Lists and the log summary stay empty.
CacheRecord read_cache_row(const db::Statement& st);
// The same into a record used before: every field read from the row is set,
// reusing the capacity of its texts; the lists and the log summary keep what
// they held.
void read_cache_row_into(const db::Statement& st, CacheRecord& r);
void read_cache_row_into(const CopiedRow& row, CacheRecord& r);

// The row of exactly this code (case-sensitive) with its waypoint, log and
// attribute counts; throws NoRowsError when there is none.
CacheRecord query_cache_row(db::Connection& conn, std::string_view gc_code);

}  // namespace sorvane::caches
