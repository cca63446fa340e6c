#pragma once
// The whole cache list of the open collection: one pass over `caches`, one
// grouped count over `waypoints`, one ordered pass over `cache_logs` and one
// pass over `cache_attributes`, joined in memory by exact GC code.
#include "db/caches/cache_record.h"
#include "core/app_state.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sorvane::caches {

// The caches as read: rows in stored order, and row_at[i] the row of the i-th
// cache in list order (GC code ascending, byte order).
struct CacheList {
    std::vector<CacheRecord> rows;
    std::vector<uint32_t> row_at;
};

// The caller holds the AppState lock. Empty without an open collection.
// Throws UserError with the list's German texts.
CacheList read_cache_list(db::Connection* conn);

// The answer of the list command: the JSON array of the caches in list order,
// each record's text written as its row is read (the same text as
// cache_list_json_text of the records). "[]" without an open collection. The
// caller holds the AppState lock. Throws UserError with the list's German texts.
std::string read_cache_list_json_text(db::Connection* conn);

// Every cache by GC code (byte order), without descriptions; an empty list
// without an open collection. The caller holds the AppState lock. Throws
// UserError with the list's German texts.
std::vector<CacheRecord> load_all_caches(AppStateInner& state);
std::vector<CacheRecord> load_all_caches(db::Connection* conn);

// For tests: where a read of the list on several connections stands. While
// the readers begin (the active connection has begun, the others not yet), a
// commit sends the list back to the one connection; once they have all begun,
// before the scans step on, a commit is seen by none of them.
enum class ListReadMoment { ReadersBeginning, ReadersBegun };
void set_list_read_hook(std::function<void(ListReadMoment)> hook);

}  // namespace sorvane::caches
