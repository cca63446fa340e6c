#pragma once
// Reads and samples tiles a few ahead of their use, each on a thread of its
// own: inflating a tile is most of an elevation run's time, and the tiles are
// independent files. Results are handed out strictly in the given order, so
// the caller's writes, counts, events and cancel points stay one tile at a
// time. At most `depth` tiles (their grids) are in memory at once.
//
//   SamplingAhead ahead(folder, {{key, &points}, ...});
//   while (!ahead.done()) { if (cancelled) break; auto t = ahead.next(); ... }
//   // destroying it waits for the tiles still being read
#include "elevation/tiles.h"

#include <deque>
#include <filesystem>
#include <future>
#include <optional>
#include <utility>
#include <vector>

namespace sorvane::elevation {

class SamplingAhead {
public:
    struct Job {
        TileKey key;
        const std::vector<TilePoint>* points;
    };
    struct Tile {
        TileKey key;
        const std::vector<TilePoint>* points;
        std::optional<std::filesystem::path> local;  // none: no sound local file
        Sampled sampled;                             // empty without a local file
    };

    static constexpr std::size_t kDefaultDepth = 3;

    SamplingAhead(std::filesystem::path folder, std::vector<Job> jobs, std::size_t depth = kDefaultDepth);
    SamplingAhead(const SamplingAhead&) = delete;
    SamplingAhead& operator=(const SamplingAhead&) = delete;
    ~SamplingAhead() = default;  // the futures of std::async wait for their threads

    bool done() const { return next_job_ == jobs_.size() && pending_.empty(); }
    // The next tile in order; waits for its reading. Only while !done().
    Tile next();

private:
    struct Pending {
        Job job;
        std::optional<std::filesystem::path> local;
        std::future<Sampled> sampled;
    };
    void fill();

    std::filesystem::path folder_;
    std::vector<Job> jobs_;
    std::size_t depth_;
    std::size_t next_job_ = 0;
    std::deque<Pending> pending_;
};

}  // namespace sorvane::elevation
