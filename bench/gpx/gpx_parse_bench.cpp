// Reading a pocket query of about 10,000 caches (~80 MB): the HomeZone query of
// the shared test data with its caches repeated, each copy under codes of its own.
//   gpx_bench [--benchmark_repetitions=3]
// Reports caches per second and the peak heap of one read against the file size.
#include "gpx/gpx_parser.h"
#include "heap_meter.h"
#include "pocket_query_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kCopies = 20;  // 20 x 500 caches

// Written below the build folder, never to a fixed name in the system's temporary folder.
const fs::path& big_pocket_query() {
    static const fs::path path = [] {
        const fs::path target = fs::path(GPX_BENCH_DIR) / "pq-10000.gpx";
        return sorvane::bench::write_repeated_pocket_query(sorvane::bench::shared_home_zone_query(), target, kCopies).path;
    }();
    return path;
}

void BM_ReadGpxFile(benchmark::State& state) {
    sorvane::bench::install_heap_meter();
    const fs::path& path = big_pocket_query();
    const double file_bytes = static_cast<double>(fs::file_size(path));
    std::size_t caches = 0, logs = 0, peak = 0;
    for (auto _ : state) {
        const std::size_t before = sorvane::bench::heap_in_use();
        sorvane::bench::reset_heap_peak();
        {
            const sorvane::gpx::GpxReadResult result = sorvane::gpx::read_gpx_file(path, std::string("Somebody"));
            caches = result.caches.size();
            logs = 0;
            for (const auto& cache : result.caches) logs += cache.logs.size();
            benchmark::DoNotOptimize(result);
        }
        peak = std::max(peak, sorvane::bench::heap_peak() - before);
    }
    if (caches != 500u * kCopies) state.SkipWithError("unexpected number of caches");
    state.counters["caches/s"] = benchmark::Counter(static_cast<double>(caches), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["caches"] = static_cast<double>(caches);
    state.counters["logs"] = static_cast<double>(logs);
    state.counters["file_MiB"] = file_bytes / (1024.0 * 1024.0);
    state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.counters["peak_per_file_size"] = static_cast<double>(peak) / file_bytes;
    state.SetBytesProcessed(static_cast<std::int64_t>(file_bytes) * state.iterations());
}
BENCHMARK(BM_ReadGpxFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
