#pragma once
// Many caches loaded completely (the detail record with its attributes, logs
// and waypoints) by batched scans over the four tables instead of the detail
// loaders' queries per cache. The answer is the one the detail loaders give,
// cache by cache.
#include "db/caches/cache_loaders.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sorvane::caches {

struct FullCache {
    CacheRecord record;
    std::vector<CacheAttribute> attributes;  // applying ones first, each group by name
    std::vector<CacheLog> logs;              // newest first
    std::vector<Waypoint> waypoints;         // by code
};

// Told how many of the listed codes are loaded so far (each as often as it is
// listed), after each batch.
using FullCacheProgress = std::function<void(size_t loaded)>;

// The codes in the caller's order, each as often as it is listed. A code
// without a cache is skipped, and so is one whose cache, attribute or log row
// cannot be read (as the detail loader refuses it); a waypoint row that cannot
// be read fails the load with "Zeilenfehler: {}" for the first such cache in
// the list. All batches read one state of the file.
std::vector<FullCache> load_full_caches(db::Connection& conn, const std::vector<std::string>& codes,
                                        const FullCacheProgress& progress = {});

// The same with the caches, attributes, logs and waypoints read each on a
// connection and a thread of its own (given in that order); the connections
// must read one state of the file (see db::SnapshotReaders). The same
// connection four times reads one table after another.
std::vector<FullCache> load_full_caches(const std::array<db::Connection*, 4>& tables,
                                        const std::vector<std::string>& codes, const FullCacheProgress& progress = {});

}  // namespace sorvane::caches
