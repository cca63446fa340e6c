#pragma once
// A generated collection for the cache-list benchmark, written with the real
// schema: caches with listing-sized descriptions, their logs, attributes and
// waypoints. The caches come in shuffled code order, each followed by its own
// rows, as a series of imports leaves them.
#include <filesystem>

namespace sorvane::bench {

struct CacheCollectionSize {
    int caches = 100'000;
    int logs = 500'000;
    int attributes = 1'000'000;
    int waypoints = 200'000;
};

// Replaces any file at `path`.
void generate_cache_collection(const std::filesystem::path& path, const CacheCollectionSize& size);

}  // namespace sorvane::bench
