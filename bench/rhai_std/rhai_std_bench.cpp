// Times each script of the scripts folder in a fresh default engine (standard packages, no limits). A script
// that fails stops the benchmark with its error, so a broken script never reports a time.
#include "rhai/rhai.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

void run_script(benchmark::State& state, const std::string& script) {
    for (auto _ : state) {
        rhai::Engine engine;
        engine.on_print([](std::string_view) {});
        auto r = engine.eval(script);
        if (!r.ok()) {
            state.SkipWithError(r.error().text().c_str());
            break;
        }
        benchmark::DoNotOptimize(r.value());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(RHAI_STD_BENCH_DIR))
        if (entry.path().extension() == ".rhai") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::string script = read_file(f);
        benchmark::RegisterBenchmark(f.stem().string().c_str(), [script](benchmark::State& s) { run_script(s, script); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
