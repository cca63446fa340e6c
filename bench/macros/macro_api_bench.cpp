// Timed benchmark of macro runs on the generated 100,000-cache collection: a visit of every cache through
// caches() and the same visit of maps a bench-only native hands over (the engine without the database), get_cache for every code, the child-row functions on 20,000 caches, set_user_data on every cache (with and without the per-call
// savepoints, commit included), a description search with one long and one short term, and the start of an
// empty run.
//
//   macro_api_bench [--rounds N] [--only NAME-PART] [--regenerate] [--glibc-defaults] [--script CODE]
//
// --glibc-defaults runs without the program's allocator set-up (core/process_allocator.h), for comparison;
// --script runs CODE once as a macro and prints its output (for profiling one step).
//
// The figures inside a script are taken with the script's own timestamp(); whole runs with the wall clock.
#include "../caches/generated_collection.h"

#include "core/process_allocator.h"
#include "db/fts/description_index.h"
#include "db/schema.h"
#include "macros/macro_run.h"
#include "macros/script_functions.h"
#include "rhai/rhai.h"
#include "rhai/value.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace sorvane;

namespace {

struct Timed {
    double seconds;
    double cpu_seconds;
    MacroRunResult result;
};

// CPU time of this thread: the run works on it alone, so this holds up on a busy machine where wall time does not.
double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// 100,000 maps with the 44 keys of a cache map and texts of about the generated collection's sizes (2.5 KB a
// cache), built afresh on each call: what a visit costs the engine alone, without reading the database.
rhai::Value native_cache_maps() {
    const std::string long_text(2000, 'x'), short_text(200, 'y'), hint(60, 'h');
    const char* const short_texts[] = {"cache_id", "cache_type", "container", "country", "found_date", "gpx_desc",
                                       "name", "owner", "owner_id", "personal_note", "placed_by", "placed_date",
                                       "state", "sym", "url", "user_data_1", "user_data_2", "user_data_3",
                                       "user_data_4"};
    const char* const floats[] = {"difficulty", "elevation", "lat", "lon", "orig_lat", "orig_lon", "terrain"};
    const char* const ints[] = {"attribute_count", "favorite_points", "found_log_id", "log_count", "waypoint_count"};
    const char* const flags[] = {"archived", "available", "found", "has_corrected_coords", "has_elevation",
                                 "has_personal_note", "long_description_html", "short_description_html", "user_flag"};
    rhai::Array list;
    list.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        rhai::Map m = rhai::map_with_room(44);
        m.emplace("gc_code", rhai::Value::from_string(fmt::format("GC{:X}", 0x10000 + i)));
        m.emplace("long_description", rhai::Value::from_string(long_text));
        m.emplace("short_description", rhai::Value::from_string(short_text));
        m.emplace("encoded_hints", rhai::Value::from_string(hint));
        for (const char* k : short_texts) m.emplace(k, rhai::Value::from_string(fmt::format("{} {}", k, i % 97)));
        for (const char* k : floats) m.emplace(k, rhai::Value::from_float(1.5 + (i % 7)));
        for (const char* k : ints) m.emplace(k, rhai::Value::from_int(i % 13));
        for (const char* k : flags) m.emplace(k, rhai::Value::from_bool(i % 3 == 0));
        list.push_back(rhai::Value::from_map(std::move(m)));
    }
    return rhai::Value::from_array(std::move(list));
}

void register_native_cache_maps(rhai::Engine& engine) {
    engine.register_fn("bench_cache_maps", {}, [](rhai::NativeCall&, std::span<rhai::Value>) { return native_cache_maps(); });
}

Timed run(const fs::path& db, const std::string& code, bool savepoints = true, bool dry_run = false,
          bool native_maps = false) {
    MacroRunInputs in;
    if (native_maps) in.extra_functions = register_native_cache_maps;
    in.database_path = db;
    in.code = code;
    in.call_savepoints = savepoints;
    in.dry_run = dry_run;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_seconds();
    MacroRunResult r = run_macro_script(in, std::make_shared<RunCancel>());
    const double cpu = thread_cpu_seconds() - cpu_start;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.success) fmt::print("  run failed: {}\n", r.error.value_or(""));
    return {s, cpu, std::move(r)};
}

// The seconds a script printed as its last line.
double printed_seconds(const MacroRunResult& r) { return r.output.empty() ? -1 : std::stod(r.output.back()); }

constexpr const char* kCodes = R"(let codes = sql_query("SELECT gc_code FROM caches ORDER BY gc_code LIMIT 100000").map(|r| r.gc_code);)";

// Seconds of one script on a bare engine, with the run's size caps or without any.
double engine_seconds(const std::string& code, bool caps) {
    rhai::Engine engine;
    if (caps) {
        engine.limits().max_string_size = kMacroMaxStringBytes;
        engine.limits().max_array_size = kMacroMaxArrayItems;
        engine.limits().max_map_size = kMacroMaxMapEntries;
    }
    const auto start = std::chrono::steady_clock::now();
    auto r = engine.eval(code);
    if (!r.ok()) fmt::print("  script failed: {}\n", r.error().text());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Microseconds per engine set-up (standard packages) and per registration of the macro functions, apart.
std::pair<double, double> engine_and_registry_micros(int rounds) {
    using clock = std::chrono::steady_clock;
    double engine_total = 0, registry_total = 0;
    MacroRunState state;
    RunCancel cancel;
    MacroRunContext context{state, std::nullopt, false, false, {}, {}, nullptr, cancel};
    for (int i = 0; i < rounds; ++i) {
        const auto a = clock::now();
        rhai::Engine engine;
        const auto b = clock::now();
        register_macro_functions(engine, context);
        const auto c = clock::now();
        engine_total += std::chrono::duration<double, std::micro>(b - a).count();
        registry_total += std::chrono::duration<double, std::micro>(c - b).count();
    }
    return {engine_total / rounds, registry_total / rounds};
}

}  // namespace

int main(int argc, char** argv) {
    // The program's own allocator set-up (its main does the same); --glibc-defaults leaves it out.
    bool glibc_defaults = false;
    for (int i = 1; i < argc; ++i) glibc_defaults |= !std::strcmp(argv[i], "--glibc-defaults");
    if (!glibc_defaults) configure_process_allocator();
    int rounds = 3;
    bool regenerate = false;
    std::string only;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
        else if (!std::strcmp(argv[i], "--regenerate")) regenerate = true;
        else if (!std::strcmp(argv[i], "--script") && i + 1 < argc) script = argv[++i];
    }
    const fs::path dir(MACRO_BENCH_DATA_DIR);
    fs::create_directories(dir);
    const fs::path db = dir / "bench.db";
    if (regenerate || !fs::exists(db)) {
        fmt::print("generating {}\n", db.string());
        bench::generate_cache_collection(db, {});
    }
    {
        // The generator leaves the description index empty; the search needs it drained. (Asking for one
        // row, not a count: counting reads the whole index and would fill profiles of a single step.)
        auto conn = db::open_collection_connection(db);
        if (conn.query_int("SELECT EXISTS (SELECT 1 FROM cache_desc_fts)").value_or(0) == 0) {
            conn.exec("INSERT OR IGNORE INTO cache_desc_pending (cache_id) SELECT id FROM caches");
            fts::drain_description_queue(conn);
        }
    }

    if (!script.empty()) {
        Timed t = run(db, script);
        for (const auto& line : t.result.output) fmt::print("{}\n", line);
        fmt::print("whole run {:.3f} s\n", t.seconds);
        return 0;
    }
    struct Case {
        const char* name;
        std::string code;
        bool savepoints = true;
        bool dry_run = false;
        bool inner = false;  // the script prints its own seconds last
        bool native_maps = false;  // the run has bench_cache_maps()
    };
    const std::string visit = R"(let n = 0; for c in caches() { let a = c.gc_code; let b = c.name; let d = c.difficulty; let t = c.terrain; if c.found { n += 1; } } print(n);)";
    const std::string native_visit = R"(let n = 0; for c in bench_cache_maps() { let a = c.gc_code; let b = c.name; let d = c.difficulty; let t = c.terrain; if c.found { n += 1; } } print(n);)";
    const std::string user_data = std::string(kCodes) + R"( for code in codes { set_user_data(code, 1, "Bench"); })";
    // Each cache's child rows written, read and removed again; the waypoints stay (the first run adds them, later
    // runs rewrite them), so every run but the first finds the collection as the one before left it.
    const std::string child_rows = R"(let codes = sql_query("SELECT gc_code FROM caches ORDER BY gc_code LIMIT 20000").map(|r| r.gc_code);
let t = timestamp();
for code in codes {
  add_log(code, #{log_id: "BL" + code, text: "x", log_date: "2024-01-01"});
  set_attribute(code, 1, true);
  add_waypoint(code, #{code: "BW" + code, lat: 1.0, lon: 2.0});
  logs(code); attributes(code); waypoints(code);
  delete_log("BL" + code);
  remove_attribute(code, 1);
}
print(t.elapsed);)";
    const std::vector<Case> cases = {
        {"empty run (open, BEGIN, engine, registry, COMMIT)", ""},
        {"visit of every cache through caches(), five fields (whole run)", visit},
        {"visit of 100,000 maps from a bench-only native, five fields (whole run)", native_visit, true, false, false, true},
        {"get_cache for each code (inside the script)",
         std::string(kCodes) + " let t = timestamp(); for code in codes { get_cache(code); } print(t.elapsed);", true, true, true},
        {"set_user_data on every cache, savepoints, commit (whole run)", user_data},
        {"set_user_data on every cache, no savepoints, commit (whole run)", user_data, false},
        {"child rows of 20,000 caches, 160,000 calls (inside the script)", child_rows, true, false, true},
        {"search, one long and one short term (inside the script)",
         R"(let t = timestamp(); let hits = search_description_all(["eiche", "im"]); print(hits.len()); print(t.elapsed);)", true, true, true},
    };
    if (only.empty() || std::string("engine").find(only) != std::string::npos) {
        const auto [engine_us, registry_us] = engine_and_registry_micros(200);
        fmt::print("{:<66} engine {:7.0f} us  registry {:7.0f} us\n", "start-up parts (mean of 200)", engine_us, registry_us);
    }

    // The size caps: growing a value step by step costs what the steps cost, with the caps as without.
    const std::pair<const char*, std::string> growth[] = {
        {"100,000 pushes of a small map", "let a = []; for i in 0..100000 { a.push(#{n: i, t: \"x\"}); }"},
        {"100,000 index assignments into a map", "let m = #{}; for i in 0..100000 { m[`k${i}`] = [i]; }"},
        {"100,000 index assignments into an array", "let a = []; a.pad(100000, 0); for i in 0..100000 { a[i] = #{n: i}; }"},
    };
    for (const auto& [name, code] : growth) {
        if (!only.empty() && std::string(name).find(only) == std::string::npos) continue;
        fmt::print("{:<66} caps {:7.3f} s  no caps {:7.3f} s\n", name, engine_seconds(code, true), engine_seconds(code, false));
    }

    for (const auto& c : cases) {
        if (!only.empty() && std::string(c.name).find(only) == std::string::npos) continue;
        std::vector<double> times, cpu;
        std::string output;
        for (int i = 0; i < rounds; ++i) {
            Timed t = run(db, c.code, c.savepoints, c.dry_run, c.native_maps);
            times.push_back(c.inner ? printed_seconds(t.result) : t.seconds);
            cpu.push_back(t.cpu_seconds);
            if (!t.result.output.empty()) output = t.result.output.front();
        }
        std::sort(times.begin(), times.end());
        std::sort(cpu.begin(), cpu.end());
        fmt::print("{:<66} median {:7.3f} s  best {:7.3f} s  (run CPU {:6.3f} s; {})\n", c.name, times[times.size() / 2],
                   times.front(), cpu[cpu.size() / 2], output);
    }
}
