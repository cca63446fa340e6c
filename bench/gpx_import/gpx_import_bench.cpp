// The whole GPX import of a pocket query of 10,000 caches (~80 MB): the
// HomeZone query of the shared test data repeated with codes and log ids of
// their own, imported into a fresh collection through import_gpx_files.
//   gpx_import_bench [rounds=3]
// Single steps for bench/compare_import.py, which interleaves them with other
// tools round by round (one line of seconds each):
//   gpx_import_bench --generate COPIES FILE   writes the repeated query
//   gpx_import_bench --generate COPIES FILE FIRST   the same from copy FIRST on
//   gpx_import_bench --import FILE...         one import: "import S drain S caches N rss MiB"
//                                             (its answer, then the background drain until idle)
//   gpx_import_bench --answer FILE...         the same import until its answer, the drain then
//                                             stopped: "import S caches N rss MiB"
//   gpx_import_bench --rule FILE [ROUNDS=3]   a description rule applied right after the import
//                                             against the drain plus the match of the same rule,
//                                             round by round in turn: "rule S yardstick S"
//   gpx_import_bench --bare FILE              the bare load of its rows with SQLite's defaults
//                                             and with the import's settings: "bare S own S"
// One large file against its two halves (each import a process of its own,
// the two in turn, round by round; the files are removed at the end):
//   gpx_import_bench --large [ROUNDS=3] [COPIES=200]
// Reports, each as the median of the rounds: the bare XML parse of the same
// bytes, the GPX reader alone, the import until its answer (parse + upsert)
// and the background index drain after it until the drainer is idle; and the
// peak memory of one import against the file size.
#include "bare_load.h"
#include "db/collection_files.h"
#include "db/fts/description_drainer.h"
#include "db/fts/description_index.h"
#include "db/fts/description_rules.h"
#include "gpx/gpx_import.h"
#include "gpx/gpx_parser.h"
#include "heap_meter.h"
#include "core/host.h"
#include "../quiet_host.h"
#include "program/setup.h"
#include "pocket_query_file.h"

#include <fmt/format.h>
#include <pugixml.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace sorvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCopies = 20;  // 20 x 500 caches

// Notes when the import reaches its saving and ends it.
class TimingHost : public bench::QuietHost {
public:
    void emit(std::string_view event, const Json& payload) override {
        if (event != "transfer-progress") return;
        if (payload["stage"] == "saving" && !saving_started) saving_started = Clock::now();
        if (payload["stage"] == "saving" && payload["current"] == payload["total"]) saving_finished = Clock::now();
    }

    std::optional<Clock::time_point> saving_started;
    std::optional<Clock::time_point> saving_finished;  // the last cache written, before the commit
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double mib(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

struct ImportRound {
    double parse_seconds = 0;   // start to the first saving event: reading the file into records
    double commit_seconds = 0;  // the last cache written to the answer: commit, checkpoint and count
    double upsert_seconds = 0;  // start to the answer: parse, upsert, summary
    double drain_seconds = 0;   // the answer to the end of the background index drain
    std::size_t heap_peak = 0;
    std::int64_t sqlite_peak = 0;
    ImportSummary summary;
};

ImportRound import_once(const std::vector<std::string>& files, const fs::path& work, int round,
                        bool wait_for_drain = true) {
    TimingHost host;
    const fs::path data_dir = work / fmt::format("data-{}", round);
    fs::remove_all(data_dir);
    auto app = setup_app(host, data_dir);
    {
        auto state = app->state().lock();
        db::create_database(*state, "bench");
    }
    gpx::GpxImportRequest request;
    request.paths = files;

    bench::reset_heap_peak();
    const std::size_t heap_before = bench::heap_in_use();
    sqlite3_memory_highwater(1);
    const auto start = Clock::now();
    ImportRound result;
    result.summary = gpx::import_gpx_files(*app, request);
    const auto end = Clock::now();
    if (wait_for_drain) fts::description_drainer(*app).wait_idle();
    else fts::description_drainer(*app).stop();
    const auto drained = Clock::now();
    result.heap_peak = bench::heap_peak() - heap_before;
    result.sqlite_peak = sqlite3_memory_highwater(0);
    result.parse_seconds = seconds(host.saving_started.value_or(end) - start);
    result.commit_seconds = seconds(end - host.saving_finished.value_or(end));
    result.upsert_seconds = seconds(end - start);
    result.drain_seconds = seconds(drained - end);
    app.reset();
    fs::remove_all(data_dir);
    return result;
}

// The rule of the comparison: a word of many long descriptions, not of all.
std::vector<fts::DescriptionFilterGroup> bench_rule() {
    return {fts::DescriptionFilterGroup{"and", {fts::DescriptionFilterRule{"long", "contains", "wald", "and"}}}};
}

// A fresh collection with the file imported; with `hold_drain` the background
// drain is kept from running, so the queue is as full as the import left it.
struct ImportedCollection {
    std::unique_ptr<App> app;
    std::unique_ptr<fts::DescriptionDrainer::Hold> hold;
};

ImportedCollection import_fresh(bench::QuietHost& host, const fs::path& file, const fs::path& data_dir, bool hold_drain) {
    fs::remove_all(data_dir);
    ImportedCollection c{setup_app(host, data_dir), nullptr};
    {
        auto state = c.app->state().lock();
        db::create_database(*state, "bench");
    }
    if (hold_drain) c.hold = std::make_unique<fts::DescriptionDrainer::Hold>(fts::description_drainer(*c.app));
    gpx::GpxImportRequest request;
    request.paths = {file.string()};
    gpx::import_gpx_files(*c.app, request);
    return c;
}

// The rule right after the import's answer (the drainer running), against
// the yardstick: the whole drain of the same queue in the rule's own way plus
// the match alone. Rounds in turn, A B then B A.
int run_rule(const fs::path& file, int rounds, const fs::path& work) {
    std::vector<double> after, yardstick;
    std::size_t codes_after = 0, codes_yardstick = 0;
    const auto rule_after = [&](int round) {
        bench::QuietHost host;
        ImportedCollection c = import_fresh(host, file, work / fmt::format("rule-a-{}", round), false);
        const auto start = Clock::now();
        auto state = c.app->state().lock();
        codes_after = fts::match_description_rules_body(*state, bench_rule()).size();
        after.push_back(seconds(Clock::now() - start));
    };
    const auto rule_yardstick = [&](int round) {
        bench::QuietHost host;
        ImportedCollection c = import_fresh(host, file, work / fmt::format("rule-b-{}", round), true);
        auto state = c.app->state().lock();
        const auto start = Clock::now();
        fts::drain_description_queue(*state->connection);
        codes_yardstick = fts::match_description_rules_body(*state, bench_rule()).size();
        yardstick.push_back(seconds(Clock::now() - start));
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            rule_after(round);
            rule_yardstick(round);
        } else {
            rule_yardstick(round);
            rule_after(round);
        }
        fmt::print("round {}: rule {:.3f} s yardstick {:.3f} s ratio {:.2f}\n", round + 1, after.back(), yardstick.back(),
                   after.back() / yardstick.back());
    }
    if (codes_after != codes_yardstick) throw std::runtime_error("the two ways found different caches");
    fmt::print("rule {:.4f} yardstick {:.4f} (medians; {} caches found)\n", median(after), median(yardstick), codes_after);
    fs::remove_all(work);
    return 0;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double time_bare_parse(const fs::path& file) {
    std::string text = read_text(file);
    pugi::xml_document document;
    const auto start = Clock::now();
    const bool parsed = document.load_buffer_inplace(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    const auto end = Clock::now();
    if (!parsed) throw std::runtime_error("bare parse failed");
    return seconds(end - start);
}

double time_reader(const fs::path& file, std::uint64_t expected_caches) {
    const auto start = Clock::now();
    const gpx::GpxReadResult result = gpx::read_gpx_file(file, std::string("someone"));
    const auto end = Clock::now();
    if (result.caches.size() != expected_caches) throw std::runtime_error("reader lost caches");
    return seconds(end - start);
}

fs::path source_query() { return bench::shared_home_zone_query(); }

double peak_rss_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return mib(static_cast<std::uint64_t>(usage.ru_maxrss) * 1024);
}

// One import in a process of its own, so that its peak resident set is its own.
struct ImportProcess {
    double import_seconds = 0, drain_seconds = 0, rss_mib = 0;
    std::uint64_t caches = 0;
};

ImportProcess import_in_process(const std::vector<fs::path>& files) {
    std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --import";
    for (const fs::path& file : files) command += " '" + file.string() + "'";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) throw std::runtime_error("cannot start " + command);
    ImportProcess result;
    const int read = std::fscanf(out, "import %lf drain %lf caches %lu rss %lf", &result.import_seconds,
                                 &result.drain_seconds, &result.caches, &result.rss_mib);
    if (::pclose(out) != 0 || read != 4) throw std::runtime_error("the import failed: " + command);
    return result;
}

// The file of `copies` copies whole, beside its two halves imported together.
int run_large(int rounds, int copies) {
    const fs::path work = fs::path(GPX_IMPORT_BENCH_DIR) / "large";
    fs::create_directories(work);
    const int half = copies / 2;
    const auto whole = bench::write_repeated_pocket_query(source_query(), work / "whole.gpx", 2 * half);
    const auto first = bench::write_repeated_pocket_query(source_query(), work / "half-1.gpx", half);
    const auto second = bench::write_repeated_pocket_query(source_query(), work / "half-2.gpx", half, half);
    fmt::print("whole: {} caches, {} logs, {:.1f} MB; halves: {:.1f} MB + {:.1f} MB\n", whole.caches, whole.logs,
               static_cast<double>(whole.bytes) / 1e6, static_cast<double>(first.bytes) / 1e6,
               static_cast<double>(second.bytes) / 1e6);
    std::vector<double> whole_time, halves_time, whole_rss, halves_rss, time_ratio, rss_ratio;
    for (int round = 0; round < rounds; ++round) {
        // A B, then B A: neither always runs on a warmer machine.
        ImportProcess a, b;
        if (round % 2 == 0) {
            a = import_in_process({whole.path});
            b = import_in_process({first.path, second.path});
        } else {
            b = import_in_process({first.path, second.path});
            a = import_in_process({whole.path});
        }
        if (a.caches != whole.caches || b.caches != whole.caches) throw std::runtime_error("caches were lost");
        const double a_time = a.import_seconds + a.drain_seconds, b_time = b.import_seconds + b.drain_seconds;
        fmt::print("round {}: whole {:.2f} s {:.0f} MiB, halves {:.2f} s {:.0f} MiB\n", round + 1, a_time, a.rss_mib,
                   b_time, b.rss_mib);
        whole_time.push_back(a_time);
        halves_time.push_back(b_time);
        whole_rss.push_back(a.rss_mib);
        halves_rss.push_back(b.rss_mib);
        time_ratio.push_back(a_time / b_time);
        rss_ratio.push_back(a.rss_mib / b.rss_mib);
    }
    fmt::print("whole import (one process, parse + upsert + background drain){:6.2f} s  peak resident set {:5.0f} MiB\n",
               median(whole_time), median(whole_rss));
    fmt::print("the two halves in one import                              {:6.2f} s  peak resident set {:5.0f} MiB\n",
               median(halves_time), median(halves_rss));
    fmt::print("whole / halves (median of the rounds' ratios)             time {:.2f}x  memory {:.2f}x\n",
               median(time_ratio), median(rss_ratio));
    fs::remove_all(work);
    return 0;
}

int run_step(int argc, char** argv) {
    const std::string step = argv[1];
    const fs::path work = GPX_IMPORT_BENCH_DIR;
    if (step == "--large")
        return run_large(argc > 2 ? std::max(1, std::atoi(argv[2])) : 3, argc > 3 ? std::max(2, std::atoi(argv[3])) : 200);
    if (step == "--generate" && (argc == 4 || argc == 5)) {
        const int first = argc == 5 ? std::max(0, std::atoi(argv[4])) : 0;
        const auto file =
            bench::write_repeated_pocket_query(source_query(), argv[3], std::max(1, std::atoi(argv[2])), first);
        fmt::print("caches {} logs {} bytes {}\n", file.caches, file.logs, file.bytes);
        return 0;
    }
    if (step == "--import" && argc >= 3) {
        const ImportRound round = import_once(std::vector<std::string>(argv + 2, argv + argc), work, 0);
        if (!round.summary.warnings.empty()) throw std::runtime_error(round.summary.warnings.front());
        fmt::print("import {:.4f} drain {:.4f} caches {} rss {:.1f}\n", round.upsert_seconds, round.drain_seconds,
                   round.summary.imported, peak_rss_mib());
        return 0;
    }
    if (step == "--answer" && argc >= 3) {
        const ImportRound round = import_once(std::vector<std::string>(argv + 2, argv + argc), work, 0, false);
        if (!round.summary.warnings.empty()) throw std::runtime_error(round.summary.warnings.front());
        fmt::print("import {:.4f} caches {} rss {:.1f}\n", round.upsert_seconds, round.summary.imported, peak_rss_mib());
        return 0;
    }
    if (step == "--rule" && (argc == 3 || argc == 4))
        return run_rule(argv[2], argc == 4 ? std::max(1, std::atoi(argv[3])) : 3, work);
    if (step == "--bare" && argc == 3) {
        const gpx::GpxReadResult records = gpx::read_gpx_file(argv[2], std::string("someone"));
        const fs::path database = work / "bare.db";
        fs::create_directories(work);
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(database.string() + suffix);
        const double defaults = bench::time_bare_load(records, database);
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(database.string() + suffix);
        const double own = bench::time_bare_load(records, database, bench::BareSettings::ImportSettings);
        fmt::print("bare {:.4f} own {:.4f}\n", defaults, own);
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(database.string() + suffix);
        return 0;
    }
    fmt::print(stderr, "usage: gpx_import_bench [rounds] | --generate COPIES FILE [FIRST] | --import FILE... | --answer FILE... | "
                       "--bare FILE | --large [ROUNDS] [COPIES] | --rule FILE [ROUNDS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1][0] == '-') return run_step(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    bench::install_heap_meter();
    const fs::path source = source_query();
    const fs::path work = GPX_IMPORT_BENCH_DIR;
    const bench::GeneratedPocketQuery file =
        bench::write_repeated_pocket_query(source, work / "pq-10000.gpx", kCopies);
    fmt::print("input: {} caches, {} logs, {:.1f} MiB\n", file.caches, file.logs, mib(file.bytes));

    // The imports first, so that the process's peak resident set is theirs.
    std::vector<double> parse, commit, upsert, drain;
    ImportRound last;
    std::size_t heap_peak = 0;
    std::int64_t sqlite_peak = 0;
    for (int round = 0; round < rounds; ++round) {
        last = import_once({file.path.string()}, work, round);
        if (last.summary.imported != file.caches || last.summary.logs_imported != file.logs ||
            !last.summary.warnings.empty())
            throw std::runtime_error("the import did not take every cache and log");
        parse.push_back(last.parse_seconds);
        commit.push_back(last.commit_seconds);
        upsert.push_back(last.upsert_seconds);
        drain.push_back(last.drain_seconds);
        heap_peak = std::max(heap_peak, last.heap_peak);
        sqlite_peak = std::max(sqlite_peak, last.sqlite_peak);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto peak_rss = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;

    std::vector<double> bare, reader;
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(time_bare_parse(file.path));
        reader.push_back(time_reader(file.path, file.caches));
    }

    const double import_time = median(upsert), drain_time = median(drain);
    const auto per_second = [&](double s) { return static_cast<double>(file.caches) / s; };
    fmt::print("bare XML parse (pugixml, whole file)   {:7.0f} ms\n", median(bare) * 1000);
    fmt::print("GPX reader (read_gpx_file)             {:7.0f} ms  {:8.0f} caches/s\n", median(reader) * 1000,
               per_second(median(reader)));
    fmt::print("import: parse + upsert + summary       {:7.0f} ms  {:8.0f} caches/s\n", import_time * 1000,
               per_second(import_time));
    fmt::print("  of which reading the file into records {:7.0f} ms\n", median(parse) * 1000);
    fmt::print("  of which the commit                     {:7.0f} ms\n", median(commit) * 1000);
    fmt::print("background index drain after the answer {:5.0f} ms\n", drain_time * 1000);
    fmt::print("import and its background drain        {:7.0f} ms  {:8.0f} caches/s\n",
               (import_time + drain_time) * 1000, per_second(import_time + drain_time));
    fmt::print("peak heap of one import (C++ + pugixml) {:6.1f} MiB = {:.2f} x file\n", mib(heap_peak),
               static_cast<double>(heap_peak) / static_cast<double>(file.bytes));
    // Zero when SQLite keeps no memory statistics (the program turns them off).
    if (sqlite_peak > 0)
        fmt::print("peak SQLite memory of one import        {:6.1f} MiB\n", mib(static_cast<std::uint64_t>(sqlite_peak)));
    fmt::print("peak resident set of the imports        {:6.1f} MiB = {:.2f} x file\n", mib(peak_rss),
               static_cast<double>(peak_rss) / static_cast<double>(file.bytes));
    return 0;
}
