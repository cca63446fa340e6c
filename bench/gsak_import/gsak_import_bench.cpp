// The GSAK import of a generated GSAK database of 10,000 caches, shaped like
// the GPX benchmark's pocket query: listing-sized HTML descriptions, five logs
// with texts and seven attributes per cache, a waypoint for every third cache,
// every tenth cache corrected.
//   gsak_import_bench [rounds=3]
// Reports the medians of: the reader alone, the import without the index
// drain (the reading included), the drain, and the bare SQLite inserts of the
// same rows with SQLite's defaults and with the import's own settings. The
// yardsticks the import is divided by include the reader's time, since the
// import's time does.
#include "bare_load.h"
#include "core/host.h"
#include "program/setup.h"
#include "db/collection_files.h"
#include "db/sqlite.h"
#include "imports/gsak_import.h"
#include "imports/gsak_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace fs = std::filesystem;
using namespace sorvane;
using Clock = std::chrono::steady_clock;

namespace {

// Sets the size of the generated database and is also the count that the reader and the import
// must return. After a change, delete the saved database, because main reuses an existing one.
constexpr int kCaches = 10000;

// Splits one import call into import and index drain by noting when indexing is first announced.
// The other overrides are stubs, except that main-thread work runs at once in the calling thread.
class TimingHost : public Host {
public:
    void emit(std::string_view event, const Json& payload) override {
        // Later indexing events must not move the time, since the drain is measured from the first
        // one.
        if (event == "transfer-progress" && payload["stage"] == "indexing" && !indexing_started)
            indexing_started = Clock::now();
    }
    void emit_to(std::string_view, std::string_view, const Json&) override {}
    void run_on_main(std::function<void()> work) override { work(); }
    WindowOps* window(std::string_view) override { return nullptr; }
    WindowOps* open_window(const std::string&, const std::string&, const std::string&) override { return nullptr; }
    bool open_with_system(const std::string&) override { return false; }
    void exit(int) override {}
    // Stays empty if no indexing event arrives; run_round then counts the whole call as import and
    // the drain as zero.
    std::optional<Clock::time_point> indexing_started;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Sorts its own copy, so the caller's order survives. An even count gives the upper of the two
// middle values: with four rounds it is the third smallest. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string description(int i) {
    std::string text = fmt::format("<p><b>Cache {}</b> liegt am Waldrand hinter der alten M&uuml;hle.</p>", i);
    // Paragraphs are added until the text has at least 2400 bytes. The growing length feeds the
    // number of metres, so paragraphs vary, yet the same i gives the same text on every run.
    while (text.size() < 2400)
        text += fmt::format("<p>Ein Spaziergang von {} Metern f&uuml;hrt zum Ziel; bitte unauff&auml;llig suchen, die "
                            "Dose ist gut versteckt.<br /><img src=\"https://example.org/{}.jpg\" /></p>",
                            (i * 37 + text.size()) % 900, i);
    return text;
}

void generate(const fs::path& path) {
    fs::remove(path);
    db::Connection conn = db::Connection::open(path);
    // The columns have no declared type, so SQLite stores values as they are bound, coordinates as
    // text for instance. The closing BEGIN puts all the inserts below into one transaction;
    // without it each insert would be committed on its own.
    conn.exec(R"sql(
        CREATE TABLE Caches (Code, CacheId, Name, CacheType, Container, Difficulty, Terrain, FavPoints, Latitude,
            Longitude, PlacedBy, OwnerName, OwnerId, PlacedDate, Country, State, Archived, TempDisabled, Status, Found,
            ShortHtm, LongHtm, Symbol, UserData, User2, User3, User4, HasCorrected, LatOriginal, LonOriginal,
            FoundByMeDate, Elevation, Resolution, UserFlag);
        CREATE TABLE CacheMemo (Code, ShortDescription, LongDescription, Hints, Url, GcNote);
        CREATE TABLE Attributes (aCode, aId, aInc);
        CREATE TABLE Logs (lParent, lLogId, lType, lBy, lDate, lTime, lLat, lLon, lEncoded, lownerid);
        CREATE TABLE LogMemo (lParent, lLogId, lText);
        CREATE TABLE Waypoints (cParent, cCode, cPrefix, cName, cType, cLat, cLon);
        CREATE TABLE WayMemo (cParent, cCode, cComment, cUrl);
        CREATE TABLE Corrected (kCode, kBeforeLat, kBeforeLon);
        BEGIN;
    )sql");
    // No column list is given, so the values must follow the order of CREATE TABLE. Parameters 7
    // to 10 fill HasCorrected, LatOriginal, LonOriginal and Elevation.
    db::Statement cache = conn.prepare(
        "INSERT INTO Caches VALUES (?1, ?2, ?3, 'T', 'Small', 2.5, 1.5, ?4, ?5, ?6, 'Anna', 'Anna', '123',"
        " '2015-06-01T00:00:00', 'Germany', 'Hessen', 0, 0, 'A', 0, 0, 1, 'Geocache', NULL, NULL, NULL, NULL,"
        " ?7, ?8, ?9, '', ?10, '', 0)");
    db::Statement memo = conn.prepare("INSERT INTO CacheMemo VALUES (?1, 'Kurz', ?2, 'Unter dem Stein', ?3, '')");
    db::Statement attribute = conn.prepare("INSERT INTO Attributes VALUES (?1, ?2, 1)");
    db::Statement log = conn.prepare("INSERT INTO Logs VALUES (?1, ?2, 'Found it', ?3, '2024-03-01', '12:00', '', '', 0, ?4)");
    db::Statement log_text = conn.prepare("INSERT INTO LogMemo VALUES (?1, ?2, ?3)");
    db::Statement waypoint = conn.prepare("INSERT INTO Waypoints VALUES (?1, ?2, 'PK', 'Parkplatz', 'Parking Area', ?3, ?4)");
    db::Statement corrected = conn.prepare("INSERT INTO Corrected VALUES (?1, ?2, ?3)");
    for (int i = 0; i < kCaches; ++i) {
        const std::string code = fmt::format("GCB{:05}", i);
        // The step gives every cache its own position: number 1234 lies at 50.12340, 8.12340, and
        // the last one at 50.99990, 8.99990.
        const std::string lat = fmt::format("{:.5f}", 50.0 + i * 0.0001), lon = fmt::format("{:.5f}", 8.0 + i * 0.0001);
        const bool is_corrected = i % 10 == 0;
        // The prepared statements are reused for all rows, and SQLite accepts new bindings only
        // after a reset.
        cache.reset();
        cache.bind(1, code).bind(2, std::to_string(1000000 + i)).bind(3, fmt::format("Cache Nummer {}", i));
        cache.bind(4, i % 50).bind(5, lat).bind(6, lon).bind(7, is_corrected ? 1 : 0);
        cache.bind(8, is_corrected ? lat : "").bind(9, is_corrected ? lon : "").bind(10, 100 + i % 400).run();
        memo.reset();
        memo.bind(1, code).bind(2, description(i)).bind(3, "https://coord.info/" + code).run();
        for (int a = 0; a < 7; ++a) {
            attribute.reset();
            // The offsets 0 to 54 stay below 70, so a cache never gets the same attribute twice.
            // Cache 69 gets 70, 9, 18, 27, 36, 45 and 54.
            attribute.bind(1, code).bind(2, 1 + (i + a * 9) % 70).run();
        }
        for (int l = 0; l < 5; ++l) {
            // Ten ids are set aside per cache and five used, so ids never collide: cache 12 has
            // 121 to 125, cache 13 starts at 131. LogMemo repeats the id to tie the text to its
            // log.
            const std::int64_t id = std::int64_t{i} * 10 + l + 1;
            log.reset();
            log.bind(1, code).bind(2, id).bind(3, fmt::format("Finder {}", (i + l) % 300)).bind(4, 5000 + l).run();
            log_text.reset();
            log_text.bind(1, code).bind(2, id);
            log_text.bind(3, fmt::format("Danke f\u00fcr den Cache Nummer {}! Schnell gefunden, TFTC. Log {}.", i, l)).run();
        }
        if (i % 3 == 0) {
            waypoint.reset();
            waypoint.bind(1, code).bind(2, fmt::format("PK{:05}", i)).bind(3, lat).bind(4, lon).run();
        }
        if (is_corrected) {
            corrected.reset();
            corrected.bind(1, code).bind(2, lat).bind(3, lon).run();
        }
    }
    conn.exec("COMMIT");
}

struct Round {
    double reader = 0, import = 0, drain = 0, bare = 0, bare_import_settings = 0;
};

// Measures the reader, both bare loads and the import one after another on the same database, so
// the ratios in main compare times from the same round. A lost cache or a warning ends the
// benchmark with an exception.
Round run_round(const fs::path& gsak, const fs::path& work, int round) {
    Round r;
    auto start = Clock::now();
    const imports::GsakReadResult read = imports::read_gsak_database(gsak);
    r.reader = seconds(Clock::now() - start);
    if (read.caches.size() != kCaches) throw std::runtime_error("the reader lost caches");

    gpx::GpxReadResult rows;
    // The bare loads get the rows already read, so their times contain no GSAK reading.
    rows.caches = read.caches;
    rows.waypoints = read.waypoints;
    const fs::path bare = work / fmt::format("bare-{}.db", round);
    r.bare = bench::time_bare_load(rows, bare);
    // The second load uses the same path and must start from an empty database, so the WAL and
    // shared memory files go too. Removing a file that does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(bare.string() + suffix);
    r.bare_import_settings = bench::time_bare_load(rows, bare, bench::BareSettings::ImportSettings);

    TimingHost host;
    const fs::path data_dir = work / fmt::format("data-{}", round);
    fs::remove_all(data_dir);
    auto app = setup_app(host, data_dir);
    {
        auto state = app->state().lock();
        db::create_database(*state, "bench");
    }
    // Setting up the app and creating the collection stay outside the measured time.
    start = Clock::now();
    const ImportSummary summary = imports::import_gsak(*app, gsak);
    const auto end = Clock::now();
    if (summary.imported != kCaches || !summary.warnings.empty()) throw std::runtime_error("the import lost caches");
    // With indexing announced at 2.0 s and the call back at 2.5 s, import is 2.0 and drain 0.5.
    const auto indexing = host.indexing_started.value_or(end);
    r.import = seconds(indexing - start);
    r.drain = seconds(end - indexing);
    // The app is destroyed before its data directory is deleted, and host, declared earlier,
    // outlives it.
    app.reset();
    fs::remove_all(data_dir);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(bare.string() + suffix);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number becomes 0 in atoi and is raised to one round, which median needs.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path work = GSAK_IMPORT_BENCH_DIR;
    fs::create_directories(work);
    const fs::path gsak = work / "sqlite.db3";
    // The input is generated once and kept between runs; delete the file after changing generate
    // or description.
    if (!fs::exists(gsak)) generate(gsak);
    fmt::print("input: {} caches, {:.1f} MiB\n", kCaches, static_cast<double>(fs::file_size(gsak)) / (1024 * 1024));
    std::vector<double> reader, import, drain, bare, bare_own, ratio, ratio_own;
    for (int round = 0; round < rounds; ++round) {
        const Round r = run_round(gsak, work, round);
        fmt::print("round {}: reader {:.3f} s, import {:.3f} s, drain {:.3f} s, bare inserts {:.3f} s "
                   "(import's settings {:.3f} s)\n",
                   round + 1, r.reader, r.import, r.drain, r.bare, r.bare_import_settings);
        reader.push_back(r.reader);
        import.push_back(r.import);
        drain.push_back(r.drain);
        bare.push_back(r.bare);
        bare_own.push_back(r.bare_import_settings);
        // The ratio is taken within the round and the median afterwards, so a slow spell affects
        // both sides. An import of 3.0 s against 1.0 s reading and 1.0 s inserting gives 1.5.
        ratio.push_back(r.import / (r.reader + r.bare));
        ratio_own.push_back(r.import / (r.reader + r.bare_import_settings));
    }
    fmt::print("reader alone                   {:7.0f} ms\n", median(reader) * 1000);
    fmt::print("import without the drain (read included) {:7.0f} ms  {:8.0f} caches/s\n", median(import) * 1000,
               kCaches / median(import));
    fmt::print("index drain                    {:7.0f} ms\n", median(drain) * 1000);
    fmt::print("bare inserts of the same rows, SQLite's defaults   {:7.0f} ms\n", median(bare) * 1000);
    fmt::print("bare inserts of the same rows, import's settings   {:7.0f} ms\n", median(bare_own) * 1000);
    fmt::print("import / (reader + bare inserts), SQLite's defaults (paired) {:5.2f}\n", median(ratio));
    fmt::print("import / (reader + bare inserts), import's settings (paired) {:5.2f}\n", median(ratio_own));
    return 0;
}
