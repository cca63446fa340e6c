#pragma once
// A generated collection for the description-index benchmark: caches with
// listing-like HTML descriptions (about 2.5 KB each) and logs, written with the
// real schema so its triggers queue every cache for the index.
#include <cstdint>
#include <filesystem>

namespace sorvane::bench {

struct CollectionSize {
    int caches = 100'000;
    int logs = 500'000;
};

// Words planted on purpose, so the benchmark knows what it searches for.
inline constexpr const char* kRareWord = "glockenturm";  // in the long description of every 1,700th cache
inline constexpr int kRareEvery = 1'700;

// Writes a new collection at `path` (replacing any file there) with every
// cache still pending in the index queue.
void generate_collection(const std::filesystem::path& path, const CollectionSize& size);

}  // namespace sorvane::bench
