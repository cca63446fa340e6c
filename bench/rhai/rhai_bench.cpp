// Evaluator benchmarks: each script of bench/rhai/scripts run through a fresh engine without an
// operation limit.
#include "rhai/rhai.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Both stream steps pass the text on unchanged, so the script reaches the engine byte for byte.
std::string read_script(const std::string& name) {
    std::ifstream in(std::string(RHAI_BENCH_SCRIPTS) + "/" + name + ".rhai");
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// The script is read once, ahead of the timed loop, while building the engine and parsing the text
// count towards every iteration. No variable or cached state passes from one iteration to the
// next.
void run_script(benchmark::State& state, const std::string& name) {
    std::string script = read_script(name);
    for (auto _ : state) {
        rhai::Engine engine;
        engine.limits().max_operations = 0;
        engine.limits().max_call_levels = 64;
        rhai::EvalResult r = engine.eval(script);
        // SkipWithError only marks the benchmark as failed; the loop has to be left explicitly,
        // and r.value() is not touched after an error.
        if (!r.ok()) {
            state.SkipWithError(r.error().text().c_str());
            break;
        }
        benchmark::DoNotOptimize(r.value());
    }
}

}  // namespace

// The second argument becomes part of the reported name, the string picks the file: fib_25 runs
// fib.rhai.
BENCHMARK_CAPTURE(run_script, fib_25, std::string("fib"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_script, loop_1m_arith, std::string("loop_arith"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_script, string_build, std::string("string_build"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_script, array_work, std::string("array_work"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_script, map_work, std::string("map_work"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_script, closures, std::string("closures"))->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
