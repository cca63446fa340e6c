// Timed benchmark of the cache list on a generated collection: the command
// `get_caches` end to end through the dispatch, its parts (queries and maps,
// JSON text), and beside it the bare SQL scans it rests on: each alone on
// the collection's connection, and all five split over connections as the
// command splits them (list order and cache rows on the collection's
// connection, the three extras each on a read connection of its own, at the
// same time). The command's ratio is taken against the split scans.
//
//   cache_list_bench [--rounds N] [--regenerate] [--covering-index] [--mmap MB] [--with-dom] [--only-load] [--only-command]
//
// Build it in a Release folder; the collection is generated once into the
// build folder and reused by later runs.
#include "generated_collection.h"

#include "db/caches/cache_json.h"
#include "db/caches/cache_list.h"
#include "db/caches/cache_rows.h"
#include "db/collection_files.h"
#include "db/schema.h"
#include "db/sqlite.h"
#include "core/app.h"
#include "core/dispatch.h"
#include "core/host.h"
#include "../quiet_host.h"
#include "program/setup.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace sorvane;

using bench::QuietHost;
using bench::seconds_since;

namespace {

// Keeps the text the page would receive.
class TextResponder : public Responder {
public:
    void resolve(const Json& value) override { promise_.set_value(to_json_text(value)); }
    void resolve_json_text(std::string text) override { promise_.set_value(std::move(text)); }
    void reject(const std::string& error) override { promise_.set_value("ERROR " + error); }
    std::future<std::string> future() { return promise_.get_future(); }

private:
    std::promise<std::string> promise_;
};

// CPU time of the whole process: the waiting main thread uses none, so this is
// the work of the command wherever it runs, and it holds up on a busy machine
// where wall time does not.
double process_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// The medians of `rounds` timings of `work`.
Timing median_timing(int rounds, const std::function<void()>& work) {
    std::vector<double> walls, cpus;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        double cpu_start = process_cpu_seconds();
        work();
        cpus.push_back(process_cpu_seconds() - cpu_start);
        walls.push_back(seconds_since(start));
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

std::string ms(const Timing& t) { return fmt::format("{:7.1f} ms cpu {:7.1f} ms wall", t.cpu * 1e3, t.wall * 1e3); }

// Steps through a query and reads every column of every row with the plain
// accessor of its stored type: the floor under any reader of these rows.
uint64_t bare_scan(db::Connection& conn, const char* sql) {
    auto st = conn.prepare(sql);
    uint64_t checksum = 0;
    sqlite3_stmt* h = st.handle();
    const int columns = sqlite3_column_count(h);
    while (sqlite3_step(h) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(h, c)) {
                case SQLITE_INTEGER: checksum += static_cast<uint64_t>(sqlite3_column_int64(h, c)); break;
                case SQLITE_FLOAT: checksum += static_cast<uint64_t>(sqlite3_column_double(h, c)); break;
                case SQLITE_TEXT:
                    sqlite3_column_text(h, c);
                    checksum += static_cast<uint64_t>(sqlite3_column_bytes(h, c));
                    break;
                default: break;
            }
        }
    }
    return checksum;
}

const char* const kScans[] = {
    nullptr,  // the list query, filled in from the cache store
    "SELECT gc_code, id FROM caches ORDER BY gc_code ASC",
    "SELECT parent_gc_code, COUNT(*) FROM waypoints GROUP BY parent_gc_code",
    "SELECT gc_code, log_date, log_type, finder FROM cache_logs ORDER BY gc_code ASC, log_date DESC, id DESC",
    "SELECT gc_code, attribute_id, inc FROM cache_attributes",
};
const char* const kScanNames[] = {"caches (list query)", "codes in list order", "waypoint counts", "log summary scan",
                                  "attributes"};
constexpr int kScanCount = 5;

const char* scan_sql(int i) { return i == 0 ? caches::kCacheListQuery : kScans[i]; }

// The five scans as the command splits them: the list order and the cache rows
// one after the other on `conn`, the three extras each on one of `readers`,
// all at the same time.
void split_bare_scans(db::Connection& conn, std::vector<db::Connection>& readers) {
    std::vector<std::thread> extras;
    for (int i = 2; i < kScanCount; ++i)
        extras.emplace_back([&readers, i] { bare_scan(readers[static_cast<std::size_t>(i - 2)], scan_sql(i)); });
    bare_scan(conn, scan_sql(1));
    bare_scan(conn, scan_sql(0));
    for (std::thread& t : extras) t.join();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    bool regenerate = false;
    bool covering_index = false;
    bool with_dom = false;
    bool only_load = false;  // for a profiler: the two list loaders alone
    bool only_command = false;  // for a profiler: get_caches alone
    int mmap_mb = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--regenerate")) regenerate = true;
        else if (!std::strcmp(argv[i], "--covering-index")) covering_index = true;
        else if (!std::strcmp(argv[i], "--with-dom")) with_dom = true;
        else if (!std::strcmp(argv[i], "--only-load")) only_load = true;
        else if (!std::strcmp(argv[i], "--only-command")) only_command = true;
        else if (!std::strcmp(argv[i], "--mmap") && i + 1 < argc) mmap_mb = std::max(0, std::atoi(argv[++i]));
    }
    const fs::path data_dir = fs::path(CACHE_BENCH_DATA_DIR);
    fs::create_directories(data_dir / "databases");
    const fs::path collection = data_dir / "databases" / "bench.db";
    if (regenerate || !fs::exists(collection)) {
        auto start = std::chrono::steady_clock::now();
        bench::generate_cache_collection(collection, {});
        fmt::print("generated {} in {:.1f} s ({:.0f} MB)\n", collection.string(), seconds_since(start),
                   static_cast<double>(fs::file_size(collection)) / 1e6);
    }
    {
        auto conn = db::open_collection_connection(collection);
        db::init_schema(conn);
        conn.exec(covering_index ? "CREATE INDEX IF NOT EXISTS idx_cache_logs_summary ON cache_logs "
                                   "(gc_code, log_date DESC, id DESC, log_type, finder)"
                                 : "DROP INDEX IF EXISTS idx_cache_logs_summary");
        auto plan = conn.prepare(std::string("EXPLAIN QUERY PLAN ") + kScans[3]);
        while (plan.step()) fmt::print("log scan plan: {}\n", plan.get_text(3));
    }

    QuietHost host;
    auto app = setup_app(host, data_dir);
    {
        auto g = app->state().lock();
        db::open_database_at(*g, collection);
        if (mmap_mb > 0) g->connection->exec(fmt::format("PRAGMA mmap_size = {}", int64_t{mmap_mb} << 20));
    }
    Dispatcher dispatcher(*app, build_command_table());

    if (only_load) {
        Timing load = median_timing(rounds, [&] {
            auto g = app->state().lock();
            caches::load_all_caches(*g);
        });
        Timing list = median_timing(rounds, [&] {
            auto g = app->state().lock();
            caches::read_cache_list(g->connection.get());
        });
        fmt::print("load_all_caches (queries+maps) {}\nread_cache_list (stored order) {}\n", ms(load), ms(list));
        return 0;
    }

    auto run_command = [&] {
        auto responder = std::make_shared<TextResponder>();
        auto future = responder->future();
        dispatcher.dispatch(Invoke{"get_caches", Json::object(), "main", responder});
        return future.get();
    };
    if (only_command) {
        fmt::print("get_caches end to end          {}\n", ms(median_timing(rounds, [&] { run_command(); })));
        return 0;
    }

    // Bare scans on the collection's own connection, as the list reads it.
    Timing bare_total;
    {
        auto g = app->state().lock();
        auto& conn = *g->connection;
        for (int i = 0; i < kScanCount; ++i) {
            const char* sql = i == 0 ? caches::kCacheListQuery : kScans[i];
            Timing t = median_timing(rounds, [&] { bare_scan(conn, sql); });
            bare_total.cpu += t.cpu;
            bare_total.wall += t.wall;
            fmt::print("bare scan {:<22} {}\n", kScanNames[i], ms(t));
        }
    }
    fmt::print("bare scans one after another    {}\n", ms(bare_total));
    std::vector<db::Connection> readers;
    for (int i = 2; i < kScanCount; ++i) readers.push_back(db::open_collection_connection(collection));
    Timing split_total;
    {
        auto g = app->state().lock();
        split_total = median_timing(rounds, [&] { split_bare_scans(*g->connection, readers); });
    }
    fmt::print("bare scans split as the command {}\n", ms(split_total));

    caches::CacheList list;
    Timing load = median_timing(rounds, [&] {
        auto g = app->state().lock();
        list = caches::read_cache_list(g->connection.get());
    });
    std::string text;
    Timing write = median_timing(rounds, [&] { text = caches::cache_list_json_text(list.rows, list.row_at); });
    Timing dom;
    if (with_dom) {
        std::vector<caches::CacheRecord> records;
        for (uint32_t row : list.row_at) records.push_back(list.rows[row]);
        dom = median_timing(std::min(rounds, 3), [&] { to_json_text(caches::cache_list_to_json(records)); });
    }

    std::string answer;
    Timing end_to_end = median_timing(rounds, [&] { answer = run_command(); });

    // Paired rounds: the split bare scans and the command one after the other,
    // the ratio taken per round, so that a machine shared with other work
    // moves both sides of each ratio alike.
    // The command steps SQLite on one thread while another builds the list, so
    // its wall time is what the user waits for; its CPU time counts both threads.
    std::vector<double> ratios, wall_ratios;
    for (int i = 0; i < rounds; ++i) {
        Timing bare;
        {
            auto g = app->state().lock();
            bare = median_timing(1, [&] { split_bare_scans(*g->connection, readers); });
        }
        Timing command = median_timing(1, [&] { run_command(); });
        ratios.push_back(command.cpu / bare.cpu);
        wall_ratios.push_back(command.wall / bare.wall);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(wall_ratios.begin(), wall_ratios.end());

    const double mb = static_cast<double>(text.size()) / 1e6;
    fmt::print("read_cache_list (queries+maps) {}  ({} records)\n", ms(load), list.row_at.size());
    fmt::print("JSON text, streamed            {}  ({:.1f} MB, {:.0f} MB/s cpu)\n", ms(write), mb, mb / write.cpu);
    if (with_dom) fmt::print("JSON via Json value + dump     {}  (for comparison)\n", ms(dom));
    fmt::print("get_caches end to end          {}  ({:.2f}x the split bare scans, wall)\n", ms(end_to_end),
               end_to_end.wall / split_total.wall);
    fmt::print("get_caches / split bare scans, paired rounds: median {:.2f} (from {:.2f} to {:.2f}, cpu)\n",
               ratios[ratios.size() / 2], ratios.front(), ratios.back());
    fmt::print("get_caches / split bare scans, paired rounds: median {:.2f} (from {:.2f} to {:.2f}, wall)\n",
               wall_ratios[wall_ratios.size() / 2], wall_ratios.front(), wall_ratios.back());
    if (answer != text) {
        fmt::print("ERROR: the command's answer differs from the streamed text ({} vs {} bytes)\n", answer.size(),
                   text.size());
        return 1;
    }
    return 0;
}
