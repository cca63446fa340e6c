// Reading a pocket query of about 10,000 caches (~80 MB): the HomeZone query of
// the shared test data with its caches repeated, each copy under codes of its own.
//   gpx_bench [--benchmark_repetitions=3]
// Reports caches per second and the peak heap of one read against the file size.
#include "gpx/gpx_parser.h"
#include "heap_meter.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kCopies = 20;  // 20 x 500 caches

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copy n of the caches gets codes ending in n ("GC2YTQJ" -> "GC2YTQJ_7"), so the
// merged file could also be imported as 10,000 distinct caches.
std::string renamed_copy(const std::string& body, int copy) {
    if (copy == 0) return body;
    std::string out;
    out.reserve(body.size() + 20000);
    const std::string open = "<name>GC";
    std::size_t pos = 0;
    for (std::size_t hit; (hit = body.find(open, pos)) != std::string::npos; pos = body.find("</name>", hit)) {
        const std::size_t end = body.find("</name>", hit);
        out.append(body, pos, end - pos);
        out += fmt::format("_{}", copy);
    }
    out.append(body, pos, std::string::npos);
    return out;
}

const fs::path& big_pocket_query() {
    static const fs::path path = [] {
        const char* root = std::getenv("SORVANE_SOURCE_DIR");
        const fs::path source = fs::path(root ? root : SORVANE_SOURCE_DIR) /
                                "../shared/testdata/cachebox3/GS_PQ/6004539_HomeZone.gpx";
        const std::string text = read_text(source);
        const std::size_t first = text.find("<wpt");
        const std::size_t after_last = text.rfind("</wpt>") + std::string("</wpt>").size();
        const std::string body = text.substr(first, after_last - first);
        const fs::path target = fs::temp_directory_path() / "sorvane-bench-pq-10000.gpx";
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << text.substr(0, first);
        for (int copy = 0; copy < kCopies; ++copy) out << renamed_copy(body, copy) << "\n";
        out << text.substr(after_last);
        return target;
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
