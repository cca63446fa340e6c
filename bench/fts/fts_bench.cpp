// Times the first full drain of the description index (the index build) and
// the filter's description and log rule matching on a generated collection of
// 100,000 caches and 500,000 logs, each beside the bare SQLite query it rests
// on, measured in the same run. The generated collection is kept in the build
// folder; pass --regenerate to write it again, or --reuse-index to skip the
// index build and time the matching on the index of the last run.
#include "collection_generator.h"
#include "db/fts/description_index.h"
#include "db/fts/description_rules.h"
#include "db/fts/log_filter.h"
#include "util/unicode_text.h"
#include "db/schema.h"
#include "core/app_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace fs = std::filesystem;
using namespace sorvane;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Median of several warm runs; the answer's size comes back through `size`.
double median_ms(const std::function<std::size_t()>& work, std::size_t& size, int runs = 9) {
    size = work();  // warm-up
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        size = work();
        times.push_back(ms_since(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One line of the table: the bare query the match rests on, the same plus the
// scan of every cache's code that turns ids into the answer, and the match.
void report(const char* what, const std::function<std::size_t()>& bare, const std::function<std::size_t()>& codes,
            const std::function<std::size_t()>& match) {
    std::size_t bare_rows = 0, cache_rows = 0, answer = 0;
    const double bare_ms = median_ms(bare, bare_rows);
    const double with_codes_ms = median_ms([&] { return bare() + codes(); }, cache_rows);
    const double match_ms = median_ms(match, answer);
    fmt::print("| {} | {} | {} | {:.1f} | {:.1f} | {:.1f} | {:.2f} | {:.2f} |\n", what, bare_rows, answer, bare_ms,
               with_codes_ms, match_ms, match_ms / bare_ms, match_ms / with_codes_ms);
}

std::size_t bare_code_scan(db::Connection& conn) {
    auto st = conn.prepare("SELECT id, gc_code FROM caches");
    std::size_t rows = 0, bytes = 0;
    while (st.step()) {
        bytes += static_cast<std::size_t>(st.get_int(0) > 0) + st.get_text_view(1).size();
        ++rows;
    }
    return bytes > 0 ? rows : 0;
}

std::vector<fts::DescriptionFilterGroup> contains(const std::string& term) {
    return {fts::DescriptionFilterGroup{"and", {fts::DescriptionFilterRule{"both", "contains", term, "and"}}}};
}

std::size_t bare_term_query(db::Connection& conn, const std::string& term) {
    const bool through_index = scalar_count(term) >= 3;
    auto st = conn.prepare(through_index
                               ? "SELECT rowid FROM cache_desc_fts WHERE cache_desc_fts MATCH ?1"
                               : "SELECT rowid FROM cache_desc_fts WHERE (instr(short_plain, ?1) > 0 OR instr(long_plain, ?1) > 0)");
    st.bind(1, through_index ? fts::fts5_string(term) : term);
    std::vector<int64_t> ids;
    while (st.step()) ids.push_back(st.get_int(0));
    return ids.size();
}

std::size_t bare_log_scan(db::Connection& conn) {
    auto st = conn.prepare("SELECT gc_code, log_type, finder, text FROM cache_logs");
    std::size_t rows = 0, bytes = 0;
    while (st.step()) {
        for (int col = 0; col < 4; ++col) bytes += st.get_text_view(col).size();
        ++rows;
    }
    return bytes > 0 ? rows : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string option = argc > 1 ? argv[1] : "";
    const bool regenerate = option == "--regenerate";
    // --reuse-index keeps work.db from the last run and times the matching only;
    // --descriptions and --logs do the same for one matcher.
    const bool only_logs = option == "--logs";
    const bool only_descriptions = option == "--descriptions";
    const bool reuse_index = option == "--reuse-index" || only_logs || only_descriptions;
    const fs::path dir = FTS_BENCH_DATA_DIR;
    fs::create_directories(dir);
    // Named by the generator version: a changed generator writes a new file.
    const fs::path source = dir / "collection-v2.db";
    if (regenerate || !fs::exists(source)) {
        const auto start = Clock::now();
        const fs::path partial = dir / "collection.partial.db";
        bench::generate_collection(partial, bench::CollectionSize{});
        fs::rename(partial, source);
        fmt::print("generated {} in {:.1f} s\n", source.string(), ms_since(start) / 1000);
    }

    const fs::path work = dir / "work.db";
    if (!reuse_index || !fs::exists(work)) {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(work.string() + suffix);
        fs::copy_file(source, work);
    }
    auto conn = db::open_collection_connection(work);
    db::init_schema(conn);
    AppStateInner inner;
    inner.connection = std::make_unique<db::Connection>(std::move(conn));
    AppState state(dir, std::move(inner));

    {
        auto guard = state.lock();
        const auto start = Clock::now();
        const auto indexed = fts::drain_description_queue(*guard->connection);
        fmt::print("first full drain (index build): {} rows in {:.1f} s\n", indexed, ms_since(start) / 1000);
    }

    fmt::print(
        "\n| query | bare rows | answer codes | bare ms | bare + code scan ms | match ms | match / bare | "
        "match / (bare + code scan) |\n|---|---|---|---|---|---|---|---|\n");
    for (const std::string term : {"wald", "die", "see", bench::kRareWord, "ck"}) {
        if (only_logs) break;
        auto guard = state.lock();
        db::Connection& c = *guard->connection;
        report(fmt::format("description `{}`", term).c_str(), [&] { return bare_term_query(c, term); },
               [&] { return bare_code_scan(c); }, [&] { return fts::match_description_rules_body(*guard, contains(term)).size(); });
    }
    const auto log_rule = [](std::string text, std::string type) {
        return std::vector<fts::LogFilterGroup>{
            fts::LogFilterGroup{"and", {fts::LogFilterRule{std::move(text), "contains", std::move(type), "and"}}}};
    };
    const auto bare_logs = [&] {
        auto guard = state.lock();
        return bare_log_scan(*guard->connection);
    };
    const auto bare_codes = [&] {
        auto guard = state.lock();
        return bare_code_scan(*guard->connection);
    };
    if (only_descriptions) return 0;
    report("log text `tftc`, every type", bare_logs, bare_codes,
           [&] { return fts::match_log_filter_blocking(state, log_rule("tftc", "all")).size(); });
    report("log type `Found it`, text `dose`", bare_logs, bare_codes,
           [&] { return fts::match_log_filter_blocking(state, log_rule("dose", "Found it")).size(); });
    report("log text `muggels`, negated", bare_logs, bare_codes, [&] {
        auto groups = log_rule("muggels", "all");
        groups[0].rules[0].op = "notContains";
        return fts::match_log_filter_blocking(state, groups).size();
    });
    return 0;
}
