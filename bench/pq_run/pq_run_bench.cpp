// The pocket-query run against the same files given to import_gpx_files plus
// the housekeeping alone (on the blocking pool, as the command runs them),
// side by side in one process, round by round: five queries of 1,000 caches
// each (HomeZone repeated with codes of their own), downloaded through a faked
// tab whose page answers at once, the run's pauses set to zero.
//   pq_run_bench [rounds=5]
// Prints per round the run's whole time, its page steps per query (start to
// "importing", the fake's copy of each downloaded file included) and the import
// plus housekeeping alone; then the medians and the ratios, also with the
// fake's writing of the downloaded files (the web view's work in the program,
// not the run's) taken out of the run.
#include "browser/browser_state.h"
#include "browser/pq/pq_housekeeping.h"
#include "browser/pq/pq_run.h"
#include "browser/pq/pq_status.h"
#include "browser/pq/pq_worker.h"
#include "browser/tab_operations.h"
#include "db/collection_files.h"
#include "db/pq_settings.h"
#include "fake_pq_site.h"
#include "gpx/gpx_import.h"
#include "gpx/gpx_parser.h"
#include "pocket_query_file.h"
#include "program/setup.h"
#include "../quiet_host.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using namespace sorvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kQueries = 5;

// Notes when the run reaches "importing" and when it ends.
class StatusHost : public bench::QuietHost {
public:
    void emit_to(std::string_view, std::string_view event, const Json& payload) override {
        if (event != browser::pq::kPqStatusEvent) return;
        if (payload["stage"] == "importing") importing = Clock::now();
        if (!payload["active"].get<bool>()) {
            final_status = payload;
            finished = true;
        }
    }
    Clock::time_point importing;
    Json final_status;
    std::atomic<bool> finished{false};
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::unique_ptr<App> fresh_app(Host& host, const fs::path& data_dir) {
    fs::remove_all(data_dir);
    auto app = setup_app(host, data_dir);
    auto state = app->state().lock();
    db::create_database(*state, "bench");
    return app;
}

const db::PqHousekeepingSettings kSettings = [] {
    db::PqHousekeepingSettings s;
    s.archive_missing = true;
    return s;
}();

struct RunTimes {
    double whole = 0, page_steps = 0, file_writing = 0;
};

RunTimes time_run(const std::vector<fs::path>& files, const fs::path& data_dir) {
    StatusHost host;
    auto app = fresh_app(host, data_dir);
    testing::FakeTabViews views;
    auto& browser = app->subsystem<BrowserState>();
    browser.attach_views(&views);
    testing::FakePqSite site(views);
    for (int i = 0; i < kQueries; ++i)
        site.queries.push_back({fmt::format("Bench {}", i + 1), std::to_string(i), testing::FakePq::Answer::File, "",
                                "", files[i]});
    browser::open_new_tab(*app, "https://www.geocaching.com/", true);
    const auto start = Clock::now();
    browser::pq::start_pq_import(*app, kSettings);
    while (!host.finished) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto end = Clock::now();
    while (browser::pq::running_pq_imports() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (host.final_status["stage"] != "done") throw std::runtime_error("run failed: " + host.final_status.dump());
    if (host.final_status["summary"]["imported"] != kQueries * 1000)
        throw std::runtime_error("run imported " + host.final_status["summary"]["imported"].dump());
    browser.attach_views(nullptr);
    return {seconds(end - start), seconds(host.importing - start), site.file_writing_ns.load() / 1e9};
}

double time_import_and_housekeeping(const std::vector<fs::path>& files, const fs::path& data_dir) {
    bench::QuietHost host;
    auto app = fresh_app(host, data_dir);
    gpx::GpxImportRequest request;
    for (const auto& f : files) request.paths.push_back(f.string());
    // The codes the run sees while it reads, known before the clock starts.
    browser::pq::CodeSet seen;
    for (const auto& f : files)
        for (const auto& c : gpx::read_gpx_file(f, std::nullopt).caches) seen.insert(browser::pq::seen_code_form(c.gc_code));
    // On the blocking pool, where the command runs the import and the run its worker: on the main
    // thread (likely for its heap arena) the plain side was 5-15 % faster than the same writes there.
    std::promise<void> done;
    const auto start = Clock::now();
    app->executor().spawn_blocking([&] {
        try {
            gpx::import_gpx_files(*app, request);
            auto state = app->state().lock();
            browser::pq::PqHousekeepingResult result;
            std::vector<std::string> warnings;
            browser::pq::run_housekeeping(*state, {kSettings, seen, std::nullopt, true}, result, warnings);
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    done.get_future().get();
    return seconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path work = PQ_RUN_BENCH_DIR;
    fs::create_directories(work);
    const fs::path source = bench::shared_home_zone_query();
    std::vector<fs::path> files;
    for (int i = 0; i < kQueries; ++i) {
        files.push_back(work / fmt::format("query-{}.gpx", i));
        bench::write_repeated_pocket_query(source, files.back(), 2, 2 * i);
    }
    browser::pq::apply_pq_pacing_override(browser::pq::pq_pacing(), "no-pauses");
    std::vector<double> run, pages, alone, ratios, own_ratios;
    for (int r = 0; r < rounds; ++r) {
        // A B A B: the two sides take turns, round by round.
        const RunTimes a = time_run(files, work / "run");
        const double b = time_import_and_housekeeping(files, work / "alone");
        run.push_back(a.whole);
        pages.push_back(a.page_steps);
        alone.push_back(b);
        ratios.push_back(a.whole / b);
        own_ratios.push_back((a.whole - a.file_writing) / b);
        fmt::print("round {}: run {:.3f} s (page steps and downloads {:.1f} ms per query, the fake's file writing "
                   "{:.1f} ms in all), import + housekeeping {:.3f} s\n",
                   r + 1, a.whole, a.page_steps * 1000 / kQueries, a.file_writing * 1000, b);
    }
    fmt::print("median: run {:.3f} s, import + housekeeping {:.3f} s, ratio of medians {:.2f}, median of the paired "
               "ratios {:.2f} ({:.2f} without the fake's file writing); page steps {:.1f} ms per query\n",
               median(run), median(alone), median(run) / median(alone), median(ratios), median(own_ratios),
               median(pages) * 1000 / kQueries);
    fs::remove_all(work);
    return 0;
}
