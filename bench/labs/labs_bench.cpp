// Timed benchmark of the Adventure Lab import's own work:
//
//   1. a run over 100 pages of 50 found stages each (5,000 in all) against
//      the fake site of the tests, whose pages answer at once and whose pauses
//      pass at once: scripts handed over, answers read, finds made, per page;
//   2. the save of those 5,000 finds into a collection of 100,000 caches,
//      first as new rows, then again when every find matches a stored row.
//
// Five rounds each; medians and the worst round.
//
//   labs_bench [--rounds N]
#include "quiet_host.h"
#include "fake_lab_site.h"

#include "browser/browser_state.h"
#include "browser/labs/labs_import.h"
#include "browser/tab_operations.h"
#include "core/app.h"
#include "db/caches/lab_finds.h"
#include "db/schema.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace sorvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPages = 100;
constexpr int kSectionsPerPage = 25;  // two stages each
constexpr int kCaches = 100'000;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its own copy, so the sort leaves the caller's round order alone. With 5 rounds the answer
// is v[2]; with 4 it is the mean of v[1] and v[2]. The vector must not be empty, which holds
// because main runs at least one round.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Notes when the run reached its save and its end.
class TimingHost : public bench::QuietHost {
public:
    // Both tests look at the same payload, and the order inside the second matters: `last` is
    // written before `done`, so a thread that has seen `done` as true can read `last` and
    // `saving_at` without a lock.
    void emit_to(std::string_view, std::string_view event, const Json& payload) override {
        if (event != browser::labs::kLabsStatusEvent) return;
        if (payload["stage"] == "saving") saving_at = Clock::now();
        if (payload["active"] == false) {
            last = payload;
            done = true;
        }
    }
    Clock::time_point saving_at;
    // The one field polled while the run is still going, hence atomic. Its store also publishes
    // the two plain fields beside it.
    std::atomic<bool> done{false};
    Json last;
};

// Two neighbouring finds share an adventure and differ in the stage: i = 7 gives "Abenteuer 3:
// Etappe 1" at 2023-08-08T23:50:00Z. Names are distinct within one call, and days stop at 28 so
// that the date exists in each month.
std::vector<caches::LabFind> finds(int count) {
    std::vector<caches::LabFind> out;
    for (int i = 0; i < count; ++i)
        out.push_back({fmt::format("Abenteuer {}: Etappe {}", i / 2, i % 2), fmt::format("2023-{:02}-{:02}T23:50:00Z", i % 12 + 1, i % 28 + 1)});
    return out;
}

void write_collection(const fs::path& path) {
    fs::remove(path);
    auto conn = db::open_collection_connection(path);
    db::init_schema(conn);
    // One transaction around all 100,000 inserts; otherwise SQLite would commit after each row,
    // and generating would take far longer.
    db::Transaction tx(conn);
    auto st = conn.prepare("INSERT INTO caches (gc_code, name, cache_type, lat, lon) VALUES (?1, ?2, 'Traditional Cache', 47.1, 8.2)");
    for (int i = 0; i < kCaches; ++i) {
        // A statement that has run must be reset before SQLite accepts new bindings for it.
        st.reset();
        // Counting up from 0x10000 gives distinct codes of five hex digits, from GC10000 to
        // GC2869F.
        st.bind(1, fmt::format("GC{:X}", 0x10000 + i)).bind(2, fmt::format("Cache {}", i));
        st.run();
    }
    tx.commit();
}

// The collection must exist already. The connection opened here and `active_db` name the same
// file, so the state starts as if the user had opened that collection.
std::unique_ptr<AppState> app_state(const fs::path& dir, const fs::path& collection) {
    AppStateInner inner;
    inner.databases_dir = dir;
    inner.config_path = dir / "config.json";
    inner.config.active_db = collection;
    inner.connection = std::make_unique<db::Connection>(db::open_collection_connection(collection));
    return std::make_unique<AppState>(dir, std::move(inner));
}

// One run of the worker over the fake site; answers (ms per page, save ms).
std::pair<double, double> run_pages(const fs::path& dir, const fs::path& collection) {
    // Declared before the app, so it is destroyed after it: the app holds the host by reference
    // and may still emit while it shuts down.
    TimingHost host;
    App app(host, app_state(dir, collection));
    BrowserState& browser_state =
        app.add_subsystem(std::make_unique<BrowserState>(dir / "browser_downloads", dir / "browser_debug.log"));
    testing::FakeLabSite site;
    for (int i = 0; i < kPages * kSectionsPerPage; ++i)
        site.sections.push_back(testing::FakeLabSite::section(
            fmt::format("Abenteuer {}", i), {{"Etappe 0", "Gefunden: 12.05.2023"}, {"Etappe 1", "5/13/2023"}}));
    // 2,500 sections at 25 to a page make the 100 pages that the check at the end of the run
    // expects. Changing the page size alone would trip that check.
    site.has_select = false;
    site.page_size = kSectionsPerPage;
    browser_state.attach_views(&site);
    browser_state.set_clock(std::make_shared<browser::ManualClock>());
    browser::open_new_tab(app, "https://www.geocaching.com/", true);
    browser::labs::start_labs_import(app);
    // Taken once the start call has returned, so work done inside that call before it returns is
    // not part of the figure.
    const auto start = Clock::now();
    while (!host.done) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // The loop above looks every 200 microseconds or a little later, so the total, and with it the
    // save's share, carries that much delay. `saving_at` is taken in the event itself and does
    // not.
    const double total = ms_since(start);
    const double until_save = std::chrono::duration<double, std::milli>(host.saving_at - start).count();
    // A run that ended otherwise is only reported on stderr; its times are still returned and
    // enter the medians.
    if (host.last["stage"] != "done" || host.last["pagesVisited"] != kPages)
        fmt::print(stderr, "unexpected end: {}\n", to_json_text(host.last));
    // The site is declared after the app and so is destroyed first. Detaching it here keeps the
    // app from holding a dangling pointer during its own teardown.
    browser_state.attach_views(nullptr);
    // With the save reached after 250 ms and the end after 400 ms, this answers 2.5 ms per page
    // and 150 ms for the save.
    return {until_save / kPages, total - until_save};
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    // Stops one short of the end, so a closing `--rounds` without a number is ignored. Text that
    // is no number reads as 0 and is raised to 1, which keeps the vectors below from being empty.
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
    const fs::path dir = LABS_BENCH_DATA_DIR;
    fs::create_directories(dir);
    const fs::path original = dir / "generated.db";
    // Generated once and then reused, so a change to write_collection or to the schema shows only
    // after generated.db has been deleted.
    if (!fs::exists(original)) write_collection(original);
    const fs::path work = dir / "work.db";
    const auto all = finds(kPages * kSectionsPerPage * 2);

    std::vector<double> per_page, first_save, second_save, run_save;
    for (int r = 0; r < rounds; ++r) {
        fs::copy_file(original, work, fs::copy_options::overwrite_existing);
        // SQLite would take a log left beside work.db for part of the fresh copy, so both side
        // files go before the copy is opened.
        fs::remove(fs::path(work.string() + "-wal"));
        fs::remove(fs::path(work.string() + "-shm"));
        const auto [page_ms, save_ms] = run_pages(dir, work);
        per_page.push_back(page_ms);
        run_save.push_back(save_ms);

        // The run has just stored its finds in the work file. A fresh copy gives the direct save a
        // collection without them, so its first call is measured on new rows.
        fs::copy_file(original, work, fs::copy_options::overwrite_existing);
        auto conn = db::open_collection_connection(work);
        auto start = Clock::now();
        const auto a = caches::save_lab_finds(&conn, all, kPages);
        first_save.push_back(ms_since(start));
        start = Clock::now();
        // The same list on the same connection, with nothing reset in between: this call is the
        // case where each find meets its stored row.
        const auto b = caches::save_lab_finds(&conn, all, kPages);
        second_save.push_back(ms_since(start));
        if (a.imported != all.size() || b.skipped != all.size()) fmt::print(stderr, "unexpected counts\n");
    }
    fmt::print("run over {} pages of {} stages: {:.2f} ms per page (median, worst {:.2f})\n", kPages,
               kSectionsPerPage * 2, median(per_page), *std::max_element(per_page.begin(), per_page.end()));
    fmt::print("save at the run's end (5,000 new into {} caches): median {:.1f} ms\n", kCaches, median(run_save));
    fmt::print("save of {} finds, all new: median {:.1f} ms (worst {:.1f})\n", all.size(), median(first_save),
               *std::max_element(first_save.begin(), first_save.end()));
    fmt::print("save of {} finds, all stored: median {:.1f} ms (worst {:.1f})\n", all.size(), median(second_save),
               *std::max_element(second_save.begin(), second_save.end()));
    return 0;
}
