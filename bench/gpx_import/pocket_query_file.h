#pragma once
// A pocket query of many caches for the benchmark: the HomeZone query of the
// shared test data repeated, each copy with codes and log ids of its own.
#include <cstdint>
#include <filesystem>

namespace sorvane::bench {

struct GeneratedPocketQuery {
    std::filesystem::path path;
    std::uint64_t caches = 0;
    std::uint64_t logs = 0;
    std::uint64_t bytes = 0;
};

// Writes `copies` copies of the query's waypoints between its own head and
// tail, one copy at a time (never the whole file in memory). The copies are
// numbered from `first_copy` on, so that files of copies 0..n-1 and n..2n-1
// split the caches of one file of copies 0..2n-1 between them.
// The HomeZone query of the shared test data, which lie beside the main
// checkout, above a worktree (SORVANE_SOURCE_DIR in the environment first).
std::filesystem::path shared_home_zone_query();

GeneratedPocketQuery write_repeated_pocket_query(const std::filesystem::path& source, const std::filesystem::path& target,
                                                 int copies, int first_copy = 0);

}  // namespace sorvane::bench
