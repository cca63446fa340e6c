#pragma once
// The caches of a transfer as they are held between reading the source and
// writing the target: every value of the cache row and of its waypoint,
// attribute and log rows exactly as stored (a NULL stays NULL), each checked
// against the type its column must hold.
#include "db/caches/column_writes.h"
#include "db/sqlite.h"

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace sorvane::caches {

// One stored value: NULL, integer, real or text.
using SqlValue = ColumnValue;
using SqlRow = std::vector<SqlValue>;

struct TransferCache {
    SqlRow cache;  // the 40 columns of kCacheColumns
    std::vector<SqlRow> waypoints;
    std::vector<SqlRow> attributes;
    std::vector<SqlRow> logs;

    const std::string& stored_code() const { return std::get<std::string>(cache[0]); }
    const std::string& imported_at() const;
};

// Column lists in the order of the statements that read and write them.
extern const char* const kCacheColumns;     // 40 columns, gc_code first
extern const char* const kWaypointColumns;  // 10 columns
extern const char* const kAttributeColumns; // 3 columns (the cache's code is bound apart)
extern const char* const kLogColumns;       // 10 columns

// Binds the row's values as ?first, ?first+1, ...
void bind_row(db::Statement& st, const SqlRow& row, int first = 1);

// Told after each batch how far the load has come, in codes of the list
// (reaching the list's length at the end).
using LoadedCache = std::function<void(size_t codes_done)>;

// Reads the caches of the code list (distinct even in letter case) from the
// source connection by batched scans of the four tables, all reading one
// state: at the same time on readers beside the source when they can be had
// and the source is not inside a transaction, else one after another in a read
// transaction of the source. Answers them in code-list order; codes the source lacks are
// passed over. Any value of a wrong type and any failing read fails the whole
// load (UserError naming the first such cache of the list), so a move never
// deletes rows that were not copied.
std::vector<TransferCache> load_transfer_caches(db::Connection& source, const std::vector<std::string>& codes,
                                                const LoadedCache& on_loaded);

}  // namespace sorvane::caches
