// `get_own_log_stats` end to end through the dispatch on a generated
// collection of 100,000 found caches with 500,000 logs: with a cacher name,
// without one (the most frequent finder per cache), and for a filtered code set.
// The collection is generated once into the build folder and reused.
#include "generated_collection.h"

#include "core/app.h"
#include "core/dispatch.h"
#include "program/setup.h"
#include "db/collection_files.h"
#include "db/schema.h"
#include "db/sqlite.h"
#include "../quiet_host.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using namespace sorvane;

namespace {

// Turns the dispatcher's callback answer into something a caller can wait for. It serves one
// command only: a promise takes a single value and hands out a single future, and a second call of
// either kind throws.
class WaitingResponder : public Responder {
public:
    void resolve(const Json& value) override { promise_.set_value(to_json_text(value)); }
    // Errors travel as text too, told apart by the prefix that check() looks for. A resolved
    // answer cannot be mistaken for one, since a JSON string would begin with a quotation mark.
    void reject(const std::string& error) override { promise_.set_value("ERROR " + error); }
    std::future<std::string> future() { return promise_.get_future(); }

private:
    std::promise<std::string> promise_;
};

struct Fixture {
    // The order of these members matters: the dispatcher refers to the app and the app to the
    // host, and destruction runs from the bottom up.
    bench::QuietHost host;
    std::unique_ptr<App> app;
    std::unique_ptr<Dispatcher> dispatcher;
    Json some_codes = Json::array();

    Fixture() {
        const fs::path data_dir = fs::path(OWN_LOG_BENCH_DATA_DIR);
        fs::create_directories(data_dir / "databases");
        const fs::path collection = data_dir / "databases" / "own-logs.db";
        if (!fs::exists(collection)) {
            bench::generate_cache_collection(collection, {});
            // Every cache a find, so the whole collection is the user's finds.
            auto conn = db::open_collection_connection(collection);
            conn.exec("UPDATE caches SET found = 1, found_date = COALESCE(found_date, '2022-06-01')");
        }
        app = setup_app(host, data_dir);
        {
            // The state stays locked while the collection is opened and read. The block ends the
            // lock before the first command is dispatched.
            auto g = app->state().lock();
            db::open_database_at(*g, collection);
            // A fifth of the 100,000 caches. Ordering by rowid picks the same codes on each start,
            // which keeps runs comparable.
            auto stmt = g->connection->prepare("SELECT gc_code FROM caches ORDER BY rowid LIMIT 20000");
            while (stmt.step()) some_codes.push_back(stmt.get_text(0));
        }
        dispatcher = std::make_unique<Dispatcher>(*app, build_command_table());
    }

    std::string run(Json args) {
        auto responder = std::make_shared<WaitingResponder>();
        // Fetched before the dispatch, since the responder is handed over there and the answer may
        // come at once or from another thread.
        auto answer = responder->future();
        dispatcher->dispatch(Invoke{"get_own_log_stats", std::move(args), "main", responder});
        return answer.get();
    }
};

// Built on the first call and shared by the three benchmarks. Each fetches it ahead of its timed
// loop, so generating and opening the collection are not measured.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Looks at the answer of the last iteration only. An error marks the benchmark as failed instead
// of letting a quick refusal pass for a good time.
void check(benchmark::State& state, const std::string& answer) {
    if (answer.rfind("ERROR", 0) == 0) state.SkipWithError(answer.c_str());
    state.counters["answer_bytes"] = static_cast<double>(answer.size());
}

void BM_OwnLogStatsByName(benchmark::State& state) {
    auto& f = fixture();
    std::string answer;
    for (auto _ : state) answer = f.run(Json{{"cacherName", "Nordlicht"}, {"gcCodes", nullptr}});
    check(state, answer);
}

void BM_OwnLogStatsWithoutName(benchmark::State& state) {
    auto& f = fixture();
    std::string answer;
    for (auto _ : state) answer = f.run(Json{{"cacherName", ""}, {"gcCodes", nullptr}});
    check(state, answer);
}

void BM_OwnLogStatsFilteredCodes(benchmark::State& state) {
    auto& f = fixture();
    std::string answer;
    // The argument object is built inside the loop, so copying the 20,000 codes is part of the
    // measured time.
    for (auto _ : state) answer = f.run(Json{{"cacherName", "Nordlicht"}, {"gcCodes", f.some_codes}});
    check(state, answer);
}

}  // namespace

// Real time, because the benchmark's thread only waits in run() for whatever part is done on
// another thread, and its own CPU time would miss that part.
BENCHMARK(BM_OwnLogStatsByName)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_OwnLogStatsWithoutName)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_OwnLogStatsFilteredCodes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
