// Timed benchmark of the transfer between collections on the generated
// collection of the cache-list benchmark (100,000 caches with listing-sized
// descriptions, 500,000 logs, 1,000,000 attributes, 200,000 waypoints):
//
//   1. a copy of every cache into a new collection,
//   2. a move of every cache into that collection, which holds all of them,
//
// each split into loading, writing, index flush, commit, (for the move) the
// source's deletion and the target's checkpoint at its close (which the
// program runs after the answer), with the peak resident memory of the run; beside them
// the yardstick: the same rows, already in memory, inserted with bare
// INSERTs into a fresh collection of the same schema in one transaction.
//
//   transfer_bench [--caches N] [--regenerate]
#include "generated_collection.h"

#include "db/schema.h"
#include "db/sqlite.h"
#include "imports/transfer.h"
#include "db/caches/transfer_rows.h"
#include "core/app_state.h"

#include <fmt/format.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace sorvane;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The peak resident set since the last reset, in MiB (Linux).
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Reads the high-water mark from the process status. The kernel gives it in kB, so "VmHWM: 204800
// kB" becomes 200 MiB; stod skips the blanks before the number and stops at the unit. Without such
// a line, or without the file, the result is 0.
double peak_memory_mib() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Notes the time at which each part of the work ended.
class PartTimer : public imports::TransferReporter {
public:
    // The first part is measured from here, so the timer is built right before the transfer it
    // observes.
    PartTimer() : last_(Clock::now()) {}
    void progress(std::string_view, uint64_t, uint64_t) override {}
    // A part lasts from the previous call to this one: calls 100 ms and 250 ms after construction
    // give 100 and 150. Work between two parts therefore counts towards the later one, and a name
    // reported twice keeps only its last time.
    void finished(std::string_view part) override {
        parts_[std::string(part)] = ms_since(last_);
        last_ = Clock::now();
    }
    // A part that was never reported counts as 0, so one report line serves the copy and the move
    // alike.
    double part(const std::string& name) const {
        auto it = parts_.find(name);
        return it == parts_.end() ? 0 : it->second;
    }

private:
    Clock::time_point last_;
    std::map<std::string, double> parts_;
};

// The write-ahead log and shared-memory files belong to the database beside them and must not
// outlive it, or a new file of the same name would meet a stale log. Removing a missing file is no
// error.
void remove_collection(const fs::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
}

std::vector<std::string> all_codes(db::Connection& conn) {
    std::vector<std::string> codes;
    auto st = conn.prepare("SELECT gc_code FROM caches ORDER BY id");
    while (st.step()) codes.push_back(st.get_text(0));
    return codes;
}

// The rate is caches per millisecond times 1000: 100,000 caches in 5,000 ms are 20,000 per second.
// The sum at the end leaves out index flush, deletion and checkpoint, which the bare inserts have
// no separate step for.
void report(const char* title, const PartTimer& t, double whole, double peak, size_t caches) {
    const double lwc = t.part("loading") + t.part("writing") + t.part("commit");
    fmt::print("{}: whole {:.0f} ms ({:.0f} caches/s); loading {:.0f} ms, writing {:.0f} ms, index flush {:.0f} ms, "
               "commit {:.0f} ms, deletion {:.0f} ms, checkpoint at the close {:.0f} ms; loading+writing+commit {:.0f} ms; "
               "peak memory {:.0f} MiB\n",
               title, whole, static_cast<double>(caches) / whole * 1000.0, t.part("loading"), t.part("writing"),
               t.part("indexing"), t.part("commit"), t.part("deletion"), t.part("checkpoint"), lwc, peak);
}

// The yardstick: the loaded rows written by plain INSERTs, one transaction.
void bare_inserts(const fs::path& source_path, const fs::path& into, const std::vector<std::string>& codes) {
    // Loading and creating the schema happen before the clock starts, so the yardstick holds
    // nothing but inserts and the commit.
    auto source = db::open_collection_connection(source_path);
    const auto caches = caches::load_transfer_caches(source, codes, {});
    remove_collection(into);
    auto conn = db::open_collection_connection(into);
    db::init_schema(conn);
    const auto start = Clock::now();
    {
        db::Transaction tx(conn);
        // Each statement is prepared once and reused for all rows. The placeholders must match the
        // column constant in number, and bind_row in order, so a new column has to be added here
        // too.
        auto cache = conn.prepare(fmt::format(
            "INSERT INTO caches ({}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
            "?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34, ?35, ?36, ?37, ?38, "
            "?39, ?40)",
            caches::kCacheColumns));
        auto attribute = conn.prepare("INSERT INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES (?1, ?2, ?3, ?4)");
        auto waypoint = conn.prepare(fmt::format("INSERT INTO waypoints ({}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                                                 caches::kWaypointColumns));
        auto log = conn.prepare(fmt::format("INSERT INTO cache_logs ({}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                                            caches::kLogColumns));
        for (const auto& c : caches) {
            // SQLite refuses to bind to a statement that has been stepped and not reset, hence the
            // reset ahead of every binding.
            cache.reset();
            caches::bind_row(cache, c.cache);
            cache.run();
            for (const auto& a : c.attributes) {
                attribute.reset();
                // The attribute row does not carry its cache's code: that goes into ?1, and
                // bind_row starts at 2 to fill ?2 to ?4.
                attribute.bind(1, c.stored_code());
                caches::bind_row(attribute, a, 2);
                attribute.run();
            }
            for (const auto& w : c.waypoints) {
                waypoint.reset();
                caches::bind_row(waypoint, w);
                waypoint.run();
            }
            for (const auto& l : c.logs) {
                log.reset();
                caches::bind_row(log, l);
                log.run();
            }
        }
        // Taken before the commit, so that writing and commit can be printed apart.
        const double writing = ms_since(start);
        const auto commit_start = Clock::now();
        tx.commit();
        fmt::print("bare inserts of the same rows: {:.0f} ms (writing {:.0f} ms, commit {:.0f} ms; {:.0f} caches/s)\n",
                   ms_since(start), writing, ms_since(commit_start),
                   static_cast<double>(caches.size()) / ms_since(start) * 1000.0);
    }
}

}  // namespace

// Prepares a disposable source from the generated collection, then runs copy, move and yardstick
// in that order: the move needs the target the copy has filled.
int main(int argc, char** argv) {
    bench::CacheCollectionSize size;
    bool regenerate = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--caches") && i + 1 < argc) {
            const int n = std::atoi(argv[++i]);
            // Keeps the proportions of the default collection: 2,000 caches get 10,000 logs,
            // 20,000 attributes and 4,000 waypoints.
            size = {n, n * 5, n * 10, n * 2};
        } else if (!std::strcmp(argv[i], "--regenerate")) {
            regenerate = true;
        }
    }
    // One folder per size, so collections of different sizes lie side by side and are reused by
    // later runs.
    const fs::path dir = fs::path(TRANSFER_BENCH_DATA_DIR) / std::to_string(size.caches);
    fs::create_directories(dir);
    const fs::path original = dir / "generated.db";
    if (regenerate || !fs::exists(original)) {
        const auto start = Clock::now();
        bench::generate_cache_collection(original, size);
        fmt::print("generated {} caches in {:.0f} ms\n", size.caches, ms_since(start));
    }
    const fs::path source = dir / "source.db";
    // Must be the file that the name "Kopie" leads to in the first transfer, since the second one
    // addresses it by this path.
    const fs::path copy = dir / "Kopie.db";
    // Leftovers of an earlier run have to go first: copy_file throws if its target exists, and the
    // copy is meant to create its collection anew.
    remove_collection(source);
    remove_collection(copy);
    // The move deletes from its source, so it works on a copy and the generated file stays
    // complete for the next run.
    fs::copy_file(original, source);

    AppStateInner state;
    state.databases_dir = dir;
    state.config_path = dir / "config.json";
    state.config.active_db = source;
    state.connection = std::make_unique<db::Connection>(db::open_collection_connection(source));
    db::init_schema(*state.connection);
    // Read once for both transfers; the copy leaves the source's caches in place, so the list
    // still holds for the move.
    const std::vector<std::string> codes = all_codes(*state.connection);

    {
        imports::TransferCachesRequest req{codes, std::nullopt, "Kopie", "copy", "overwrite"};
        PartTimer timer;
        // Sets the mark back to the memory in use now, not to zero, so what the process already
        // holds is part of each peak.
        reset_peak_memory();
        const auto start = Clock::now();
        const auto r = imports::transfer_caches(state, req, timer);
        report("copy into a new collection", timer, ms_since(start), peak_memory_mib(), codes.size());
        fmt::print("  copied {}, waypoints {}, logs {}\n", r.copied, r.waypoints_transferred, r.logs_transferred);
    }
    {
        // Here the target is given by path instead of by name, and every code meets a cache
        // already there.
        imports::TransferCachesRequest req{codes, copy.string(), std::nullopt, "move", "overwrite"};
        PartTimer timer;
        reset_peak_memory();
        const auto start = Clock::now();
        const auto r = imports::transfer_caches(state, req, timer);
        report("move into a collection holding all", timer, ms_since(start), peak_memory_mib(), codes.size());
        fmt::print("  updated {}, deleted from source {}\n", r.updated, r.deleted_from_source);
    }
    // Closes the source before the yardstick, which reads the generated original because the move
    // has taken the caches out of the source.
    state.connection.reset();
    bare_inserts(original, dir / "bare.db", codes);
    return 0;
}
