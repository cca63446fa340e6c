// The program's own share of one piece of a Project-GC list import: building
// the add script of 1000 codes, handing it to the tab's view, and the state
// step (the step task without its fixed pause, and the page-load step).
#include "browser/pgc/pgc_codes.h"
#include "browser/pgc/pgc_import.h"
#include "browser/pgc/pgc_scripts.h"
#include "browser/tab_views.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "program/setup.h"
#include "quiet_host.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <mutex>

namespace sorvane::bench {
namespace {

// Views that take every script and keep only its size.
class CountingViews : public browser::TabViews {
public:
    bool has_main_window() override { return true; }
    browser::WindowInnerSize main_inner_size() override { return {1.0, 1200, 800}; }
    void set_main_view_bounds(const browser::ViewRect&) override {}
    void set_main_view_auto_resize(bool) override {}
    void add_view(const std::string& label, const std::string&, const std::string&, const browser::ViewRect&,
                  browser::TabViewHandlers) override {
        labels.push_back(label);
    }
    // Answers yes for any label, so a check for the tab's view passes whether or not add_view was
    // called with that label.
    bool has_view(const std::string&) override { return true; }
    void set_bounds(const std::string&, const browser::ViewRect&) override {}
    void show(const std::string&) override {}
    void hide(const std::string&) override {}
    void navigate(const std::string&, const std::string&) override {}
    void reload(const std::string&) override {}
    void eval_script(const std::string&, const std::string& script) override { bytes += script.size(); }
    // The callback is dropped, so no script answer ever comes back. What gets measured ends at the
    // hand-over, and the job moves on only when a benchmark calls its next step.
    void call_script(const std::string&, const std::string& body, browser::ScriptWorld,
                     std::function<void(browser::ScriptAnswer)>) override {
        bytes += body.size();
    }
    void close(const std::string&) override {}
    std::vector<std::string> labels;
    std::size_t bytes = 0;
};

// Distinct codes from GC1000000 to GC1009999, all of nine characters, so the ten pieces of 1,000
// have the same text length and the iterations cost alike.
std::vector<std::string> ten_thousand_codes() {
    std::vector<std::string> codes;
    for (int i = 0; i < 10000; ++i) codes.push_back("GC" + std::to_string(1000000 + i));
    return codes;
}

struct Fixture {
    Fixture() {
        // Clears what an earlier run left behind, so that setup_app starts from an empty folder
        // each time.
        std::filesystem::remove_all(PGC_BENCH_DATA_DIR);
        app = setup_app(host, PGC_BENCH_DATA_DIR);
        // Views and clock go in before the import starts, so that its first steps already meet the
        // counting views and the manual clock.
        app->subsystem<BrowserState>().attach_views(&views);
        app->subsystem<BrowserState>().set_clock(std::make_shared<browser::ManualClock>());
        browser::start_pgc_virtual_gps_import(*app, ten_thousand_codes(), "SRVN_Bench");  // waits for a tab
        {
            // Held just for opening the browser; the block releases it before the tabs' own mutex
            // is taken below.
            std::lock_guard ops(app->subsystem<BrowserState>().tab_ops_lock());
            browser::ensure_browser(*app, true, 115);
        }
        // The counting views throw away the handlers they are given, so no page load is ever
        // reported. The loading marks are therefore cleared by hand, or the tabs would go on
        // counting as busy.
        std::lock_guard lock(app->subsystem<BrowserState>().tabs().mutex);
        for (auto& tab : app->subsystem<BrowserState>().tabs().value.tabs) tab.loading = false;
    }
    // Runs before the members are destroyed. The app, declared last, goes first, while host and
    // views still exist.
    ~Fixture() { app->subsystem<BrowserState>().attach_views(nullptr); }
    // The job waits after submitting piece `index`.
    void after_submit(uint64_t index) {
        // Puts the job back to the same point before each measured step, whatever the step before
        // made of it. The job must exist, as the constructor has seen to by starting the import;
        // the mutex guards both fields as one change.
        std::lock_guard lock(app->subsystem<BrowserState>().pgc_job().mutex);
        auto& job = *app->subsystem<BrowserState>().pgc_job().value;
        job.phase = PgcPhase::WaitingAfterAdd;
        job.batch_index = index;
    }
    uint64_t run_id() {
        std::lock_guard lock(app->subsystem<BrowserState>().pgc_job().mutex);
        return app->subsystem<BrowserState>().pgc_job().value->run_id;
    }
    // Needs a job that already has its tab, since the optional is read without a test. The
    // constructor opens the browser for that reason.
    uint64_t tab_id() {
        std::lock_guard lock(app->subsystem<BrowserState>().pgc_job().mutex);
        return *app->subsystem<BrowserState>().pgc_job().value->tab_id;
    }
    QuietHost host;
    CountingViews views;
    std::unique_ptr<App> app;
};

// Shared by the two step benchmarks. They can follow each other on one job because both call
// after_submit before each step.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ChunkScriptOf1000Codes(benchmark::State& state) {
    const SiteOrigins sites = default_online_services().sites;
    // The cutting into pieces happens once, outside the loop. Measured are joining the codes of
    // one piece and building its script.
    const auto chunks = browser::chunk_pgc_codes(ten_thousand_codes());
    uint64_t i = 0;
    for (auto _ : state) {
        const std::string script = browser::pgc_chunk_script(sites, i % 10, browser::pgc_codes_text(chunks[i % 10]));
        // Marks the text as used, so that the compiler cannot drop the work that built it.
        benchmark::DoNotOptimize(script.data());
        ++i;
    }
}
BENCHMARK(BM_ChunkScriptOf1000Codes);

// The step task after a submit, without its 2.5 s pause: checks, next piece,
// status, script, hand-over.
void BM_StepTaskPerPiece(benchmark::State& state) {
    Fixture& f = fixture();
    // Read once ahead of the loop, so all iterations must belong to the same run; the job is
    // rewound, not started anew.
    const uint64_t run = f.run_id();
    uint64_t i = 0;
    for (auto _ : state) {
        // Runs from 0 to 8 and not to 9: after piece 8 there is still piece 9 to hand over,
        // whereas after piece 9 the list would be finished and the step would take another path.
        const uint64_t index = i++ % 9;
        // The index set here and the one passed to the step must agree, as they do for a task
        // scheduled after that submit. The short lock is part of the measured time.
        f.after_submit(index);
        browser::pgc_step_task(*f.app, run, index);
    }
}
BENCHMARK(BM_StepTaskPerPiece);

// The page-load step of a reload after a submit.
void BM_PageLoadStepPerPiece(benchmark::State& state) {
    Fixture& f = fixture();
    const uint64_t tab = f.tab_id();
    // The label has to fit the id passed with it: tab 3 gives "gc-browser-tab-3".
    const std::string label = "gc-browser-tab-" + std::to_string(tab);
    uint64_t i = 0;
    for (auto _ : state) {
        // The same range of 0 to 8 as in the step task, so that each reload finds a next piece
        // waiting.
        f.after_submit(i++ % 9);
        browser::handle_pgc_page_load(*f.app, tab, label, "https://project-gc.com/User/VirtualGPS?listId=1", false);
    }
}
BENCHMARK(BM_PageLoadStepPerPiece);

}  // namespace
}  // namespace sorvane::bench

BENCHMARK_MAIN();
