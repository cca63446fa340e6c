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
// tail, one copy at a time (never the whole file in memory).
GeneratedPocketQuery write_repeated_pocket_query(const std::filesystem::path& source, const std::filesystem::path& target,
                                                 int copies);

}  // namespace sorvane::bench
