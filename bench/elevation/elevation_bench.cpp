// Timed benchmark of the elevation run on the generated collection of the
// cache-list benchmark (100,000 caches over about 80 tiles), with tiles made
// here from smooth noise: selection, tile reading, interpolation and the
// writes apart, then `fetch_elevations` whole (overwrite, no downloads).
//
//   elevation_bench [--regenerate]
#include "generated_collection.h"

#include "core/app.h"
#include "core/host.h"
#include "../quiet_host.h"
#include "program/setup.h"
#include "db/collection_files.h"
#include "db/sqlite.h"
#include "elevation/fetch_run.h"
#include "elevation/sampling_ahead.h"
#include "elevation/tiles.h"
#include "util/gzip.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <sys/resource.h>

namespace fs = std::filesystem;
using namespace sorvane;
using namespace sorvane::elevation;

using bench::QuietHost;
using bench::seconds_since;

namespace {

// CPU time of this thread: holds up on a busy machine where wall time does not.
double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Linux reports ru_maxrss in KiB, hence the division. It is a high-water mark of the whole process
// and does not fall when memory is freed.
long peak_rss_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Heights of hills and valleys with a little grain, a few voids.
std::string noise_tile(TileKey key) {
    // Seeded from the key, so a tile gets the same grain whenever it is made again; latitude 47,
    // longitude 11 gives 47011.
    std::mt19937 rng(static_cast<unsigned>(key.lat * 1000 + key.lon));
    std::uniform_int_distribution<int> grain(-3, 3);
    std::string out(kSrtm3Bytes, '\0');
    for (size_t r = 0; r < kSrtm3Side; ++r) {
        for (size_t c = 0; c < kSrtm3Side; ++c) {
            // The terms keep h between 400 - 250 - 180 - 3 = -33 and 833, well inside int16_t. The
            // key shifts the phase of both waves, so tiles differ in more than their grain.
            double h = 400 + 250 * std::sin(0.011 * static_cast<double>(r) + key.lat) +
                       180 * std::cos(0.017 * static_cast<double>(c) + key.lon) + grain(rng);
            auto v = static_cast<int16_t>(h);
            // Marks a fixed, sparse set of samples, starting with r = 0, c = 0, so that
            // interpolation also meets missing heights.
            if ((r * 7919 + c * 104729) % 50000 == 0) v = kVoid;
            // Samples are stored high byte first, as .hgt files have them. The unsigned copy keeps
            // the sign out of the shift: -33 is 0xFFDF and becomes FF, DF.
            auto u = static_cast<uint16_t>(v);
            out[(r * kSrtm3Side + c) * 2] = static_cast<char>(u >> 8);
            out[(r * kSrtm3Side + c) * 2 + 1] = static_cast<char>(u & 0xFF);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bool regenerate = argc > 1 && std::strcmp(argv[1], "--regenerate") == 0;
    const fs::path data_dir = ELEVATION_BENCH_DATA_DIR;
    const fs::path collection = data_dir / "databases" / "elevation-bench.db";
    // Removes the tiles along with the database, so both are made anew; this has to happen before
    // setup_app starts using the folder.
    if (regenerate) fs::remove_all(data_dir);
    fs::create_directories(collection.parent_path());
    if (!fs::exists(collection)) {
        auto start = std::chrono::steady_clock::now();
        // Only the caches table matters here, so logs, attributes and waypoints are set to 0.
        bench::generate_cache_collection(collection, bench::CacheCollectionSize{100'000, 0, 0, 0});
        fmt::print("generated collection in {:.1f} s\n", seconds_since(start));
    }

    QuietHost host;
    auto app = setup_app(host, data_dir);
    {
        auto g = app->state().lock();
        db::open_database_at(*g, collection);
    }
    // The phases on the app's own connection (its pragmas), as the run uses it.
    db::Connection& conn = *app->state().lock()->connection;

    // Selection, as the run makes it: one scan, grouped by tile.
    auto start = std::chrono::steady_clock::now();
    // Must stay unchanged once filled: the read-ahead jobs further down keep pointers to these
    // vectors.
    std::map<TileKey, std::vector<TilePoint>> tiles;
    std::vector<std::string> codes;
    {
        auto s = conn.prepare("SELECT gc_code, lat, lon, elevation FROM caches");
        while (s.step()) {
            codes.push_back(s.get_text(0));
            tiles[tile_for_point(s.get_double(1), s.get_double(2))].push_back({codes.back(), s.get_double(1), s.get_double(2)});
        }
    }
    const double selection = seconds_since(start);

    const fs::path folder = tile_folder(data_dir);
    fs::create_directories(folder);
    start = std::chrono::steady_clock::now();
    size_t made = 0;
    // Only missing tiles are made, outside the timed phases. Each tile in the map has its file
    // after this loop, which the dereference of find_local_tile below relies on.
    for (const auto& [key, points] : tiles) {
        fs::path p = folder / (tile_name(key) + ".hgt.gz");
        if (fs::exists(p)) continue;
        std::string gz = gzip::compress_fast(noise_tile(key));
        std::ofstream(p, std::ios::binary).write(gz.data(), static_cast<std::streamsize>(gz.size()));
        ++made;
    }
    if (made) fmt::print("made {} tiles in {:.1f} s\n", made, seconds_since(start));

    double reading = 0, sampling = 0, writing = 0, read_cpu = 0;
    size_t values = 0;
    for (const auto& [key, points] : tiles) {
        auto t0 = std::chrono::steady_clock::now();
        const double c0 = thread_cpu_seconds();
        Grid grid = read_tile(*find_local_tile(folder, key));
        // CPU time beside wall time shows how much of the reading is work rather than waiting for
        // the disk.
        read_cpu += thread_cpu_seconds() - c0;
        reading += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        std::vector<std::pair<std::string, double>> out;
        // A point for which interpolate gives no value is left out, so it is neither written nor
        // counted in values.
        for (const auto& p : points)
            if (auto v = interpolate(grid, key, p.lat, p.lon)) out.emplace_back(p.gc_code, *v);
        sampling += seconds_since(t0);
        values += out.size();
        t0 = std::chrono::steady_clock::now();
        db::Transaction tx(conn);
        auto u = conn.prepare("UPDATE caches SET elevation = ?1 WHERE gc_code = ?2");
        for (const auto& [code, v] : out) {
            u.reset();
            u.bind(1, v).bind(2, code);
            u.step();
        }
        // The commit lies inside the timed span, so its cost counts as writing.
        tx.commit();
        writing += seconds_since(t0);
    }
    // Reading and sampling as the run does them: a few tiles ahead on threads of their own.
    start = std::chrono::steady_clock::now();
    {
        // Each job points into the tiles map instead of copying its points; the map outlives the
        // block that holds the jobs.
        std::vector<SamplingAhead::Job> jobs;
        for (const auto& [key, points] : tiles) jobs.push_back({key, &points});
        // Goes out of scope before reading_ahead is taken, so its teardown is part of the measured
        // time.
        SamplingAhead ahead(folder, std::move(jobs));
        size_t sampled_values = 0;
        while (!ahead.done()) sampled_values += ahead.next().sampled.values.size();
        // Both ways sample the same points from the same tiles, so a different count means the two
        // timings do not cover equal work.
        if (sampled_values != values) fmt::print("read-ahead sampled {} values, not {}\n", sampled_values, values);
    }
    const double reading_ahead = seconds_since(start);
    // Already includes the peak of the phases above; the figure after the run is higher only if
    // the run needs more than they did.
    const long rss_before_run = peak_rss_mib();

    start = std::chrono::steady_clock::now();
    // The caches already have elevations, from the generator and from the writes above, so the run
    // has to overwrite to have the same work to do.
    Json result = fetch_elevations(*app, FetchElevationsRequest{codes, true, false});
    const double whole = seconds_since(start);

    fmt::print("caches {}, tiles {}, values {}\n", codes.size(), tiles.size(), values);
    fmt::print("selection (scan and grouping)  {:7.3f} s\n", selection);
    fmt::print("tile reading (inflate, decode) {:7.3f} s  ({:.1f} ms per tile)\n", reading, reading * 1000 / static_cast<double>(tiles.size()));
    fmt::print("interpolation                  {:7.3f} s\n", sampling);
    fmt::print("reading and sampling together  {:7.3f} s  (one at a time; reading's CPU time {:.3f} s)\n", reading + sampling, read_cpu);
    fmt::print("reading and sampling, {} ahead  {:7.3f} s  (as the run does it; target < 1 s)\n", SamplingAhead::kDefaultDepth, reading_ahead);
    fmt::print("writes (one transaction a tile){:7.3f} s\n", writing);
    fmt::print("fetch_elevations whole         {:7.3f} s  ({})\n", whole, result.dump());
    fmt::print("peak RSS: {} MiB before the run, {} MiB after\n", rss_before_run, peak_rss_mib());
    return 0;
}
