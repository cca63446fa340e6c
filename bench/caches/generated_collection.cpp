/*
 * Fills a fresh database with pseudo-random caches, logs, attributes and waypoints. The order of
 * the caches and the row counts per cache are settled first; then one transaction inserts each
 * cache followed by its own rows. A single Random feeds all of it, so the data depend on the order
 * of the draws: adding, removing or moving one changes what is drawn after it.
 */
#include "generated_collection.h"

#include "db/schema.h"
#include "db/sqlite.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

namespace sorvane::bench {
namespace {

// Deterministic, so every run measures the same collection.
class Random {
public:
    // The seed must not be 0: the shifts and xors in next() turn 0 into 0 again, so every draw
    // would be 0.
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // The shift leaves 53 random bits, which a double holds exactly; divided by 2^53 they give a
    // fraction from 0 up to, but not including, 1.
    double between(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) / 9007199254740992.0; }

private:
    uint64_t state_;
};

constexpr std::array kTypes = {"Traditional Cache", "Multi-cache", "Unknown Cache", "Letterbox Hybrid", "Earthcache",
                               "Wherigo Cache", "Virtual Cache", "Event Cache"};
constexpr std::array kContainers = {"Micro", "Small", "Regular", "Large", "Other", "Not chosen"};
// Repeats act as weights: six of the twelve entries are "Found it", so an even draw picks it half
// the time.
constexpr std::array kLogTypes = {"Found it", "Found it", "Found it", "Found it", "Found it", "Found it",
                                  "Didn't find it", "Write note", "Needs Maintenance", "Owner Maintenance",
                                  "Temporarily Disable Listing", "Enable Listing"};
constexpr std::array kFinders = {"wanderfalke", "cachehunter", "Team Eule", "muggelfrei", "geo_berta", "tftc_fan",
                                 "Nordlicht", "Moosmann", "Dosenfinder", "Kraxler", "Schatzsucher 42", "Bärenfamilie"};
constexpr std::array kWaypointTypes = {"Parking Area", "Physical Stage", "Virtual Stage", "Reference Point", "Trailhead",
                                       "Final Location"};

// Writes n + 4096 in base 31, with digits that leave out I, L, O, S and U. For n = 0, 4096 = 4*961
// + 8*31 + 4 gives GC484. Different n give different codes, and the offset keeps n = 0 from having
// no digits at all.
std::string code_of(int n) {
    static constexpr char kDigits[] = "0123456789ABCDEFGHJKMNPQRTVWXYZ";
    std::string s;
    for (int v = n + 4096; v > 0; v /= 31) s.insert(s.begin(), kDigits[v % 31]);
    return "GC" + s;
}

std::string words(Random& r, int count) {
    static constexpr std::array kWords = {"Der", "Cache", "liegt", "im", "Wald", "an", "einer", "alten", "Eiche",
                                          "nahe", "dem", "Parkplatz", "bitte", "leise", "suchen", "und", "gut",
                                          "verstecken", "Stift", "mitbringen", "Aussicht", "über", "das", "Tal"};
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i) s += ' ';
        s += kWords[static_cast<size_t>(r.below(static_cast<int>(kWords.size())))];
    }
    return s;
}

// Spreads `total` rows over `caches` with some caches getting many and some none.
std::vector<int> spread(Random& r, int total, int caches, int max_per_cache) {
    std::vector<int> counts(static_cast<size_t>(caches), 0);
    // A draw that hits a full cache places nothing and is repeated, so total must not exceed
    // caches * max_per_cache, or the loop never ends. A total of 0 draws nothing.
    for (int placed = 0; placed < total;) {
        auto& c = counts[static_cast<size_t>(r.below(caches))];
        if (c < max_per_cache) {
            ++c;
            ++placed;
        }
    }
    return counts;
}

}  // namespace

void generate_cache_collection(const std::filesystem::path& path, const CacheCollectionSize& size) {
    // The -wal and -shm files belong to the old database and must not be left beside the new one.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    auto conn = db::open_collection_connection(path);
    db::init_schema(conn);
    Random r(20261221);

    std::vector<int> order(static_cast<size_t>(size.caches));
    std::iota(order.begin(), order.end(), 0);
    // Fisher-Yates shuffle from the end: position i - 1 swaps with one of 0 to i - 1, possibly
    // itself.
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[static_cast<size_t>(r.below(static_cast<int>(i)))]);
    auto logs = spread(r, size.logs, size.caches, 60);
    auto attributes = spread(r, size.attributes, size.caches, 60);
    // The counts are indexed by cache number, not by place in the shuffled order. The cap of 20
    // keeps k within two digits for the waypoint prefixes below.
    auto waypoints = spread(r, size.waypoints, size.caches, 20);

    db::Transaction tx(conn);
    // ?12 fills both placed_by and owner, so from owner_id on the parameter numbers run behind the
    // column positions.
    auto cache = conn.prepare(
        "INSERT INTO caches (gc_code, cache_id, name, cache_type, container, difficulty, terrain, favorite_points, lat, "
        "lon, elevation, placed_by, owner, owner_id, placed_date, country, state, available, archived, found, "
        "found_date, short_description, short_description_html, long_description, long_description_html, "
        "encoded_hints, url, gpx_desc, sym, user_data_1, user_flag, imported_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
        "?8, ?9, ?10, ?11, ?12, ?12, ?13, ?14, 'Germany', 'Hessen', ?15, ?16, ?17, ?18, ?19, 1, ?20, 1, ?21, ?22, "
        "?23, 'Geocache', ?24, ?25, '2024-06-01 12:00:00')");
    auto log = conn.prepare(
        "INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, finder_id, text, encoded) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)");
    auto attribute = conn.prepare("INSERT INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES (?1, ?2, ?3, ?4)");
    auto waypoint = conn.prepare(
        "INSERT INTO waypoints (code, parent_gc_code, prefix, name, waypoint_type, lat, lon, comment) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    int log_id = 1'000'000'000;
    for (int n : order) {
        const auto i = static_cast<size_t>(n);
        const std::string code = code_of(n);
        // The ranges touch latitudes 47 to 54 and longitudes 5 to 14, that is 8 * 10 = 80
        // one-degree squares.
        const double lat = r.between(47.3, 55.0), lon = r.between(5.9, 15.0);
        const bool found = r.below(4) == 0;
        std::string owner = kFinders[static_cast<size_t>(r.below(static_cast<int>(kFinders.size())))];
        cache.reset();
        cache.bind(1, code).bind(2, std::to_string(1'000'000 + n)).bind(3, "Cache " + words(r, 3));
        cache.bind(4, kTypes[static_cast<size_t>(r.below(static_cast<int>(kTypes.size())))]);
        cache.bind(5, kContainers[static_cast<size_t>(r.below(static_cast<int>(kContainers.size())))]);
        cache.bind(6, 1.0 + 0.5 * r.below(9)).bind(7, 1.0 + 0.5 * r.below(9)).bind(8, static_cast<int64_t>(r.below(300)));
        cache.bind(9, lat).bind(10, lon).bind(11, r.between(0, 1500)).bind(12, owner);
        cache.bind(13, std::to_string(r.below(900'000))).bind(14, fmt::format("20{:02}-{:02}-{:02}T00:00:00", r.below(24), 1 + r.below(12), 1 + r.below(28)));
        cache.bind(15, r.below(10) != 0).bind(16, r.below(20) == 0).bind(17, found);
        // SQLite keeps bound values across a reset, so a cache not found binds NULL explicitly
        // rather than rely on the reset to drop the previous date.
        if (found) cache.bind(18, fmt::format("2023-{:02}-{:02}", 1 + r.below(12), 1 + r.below(28)));
        else cache.bind_null(18);
        cache.bind(19, "<p>" + words(r, 30) + "</p>").bind(20, "<div>" + words(r, 320) + "</div>");
        cache.bind(21, words(r, 6)).bind(22, "https://coord.info/" + code).bind(23, "Cache by " + owner);
        if (r.below(5) == 0) cache.bind(24, "tour " + std::to_string(r.below(40)));
        else cache.bind_null(24);
        cache.bind(25, r.below(50) == 0);
        cache.run();

        for (int k = 0; k < logs[i]; ++k) {
            log.reset();
            log.bind(1, std::to_string(log_id++)).bind(2, code);
            log.bind(3, fmt::format("20{:02}-{:02}-{:02}T{:02}:00:00Z", 15 + r.below(10), 1 + r.below(12), 1 + r.below(28), r.below(24)));
            log.bind(4, kLogTypes[static_cast<size_t>(r.below(static_cast<int>(kLogTypes.size())))]);
            log.bind(5, kFinders[static_cast<size_t>(r.below(static_cast<int>(kFinders.size())))]);
            log.bind(6, std::to_string(r.below(900'000))).bind(7, words(r, 25));
            log.run();
        }
        for (int k = 0; k < attributes[i]; ++k) {
            attribute.reset();
            attribute.bind(1, code).bind(2, static_cast<int64_t>(k + 1)).bind(3, r.below(4) != 0).bind(4, "attribute " + std::to_string(k + 1));
            attribute.run();
        }
        for (int k = 0; k < waypoints[i]; ++k) {
            waypoint.reset();
            // The two-digit k keeps the codes of one cache apart: k = 3 of GC484 gives 03484.
            waypoint.bind(1, fmt::format("{:02}{}", k, code.substr(2))).bind(2, code).bind(3, fmt::format("{:02}", k));
            waypoint.bind(4, "Stage " + std::to_string(k)).bind(5, kWaypointTypes[static_cast<size_t>(r.below(static_cast<int>(kWaypointTypes.size())))]);
            waypoint.bind(6, lat + r.between(-0.01, 0.01)).bind(7, lon + r.between(-0.01, 0.01)).bind(8, words(r, 8));
            waypoint.run();
        }
    }
    tx.commit();
    // Has to follow the commit, since SQLite cannot checkpoint inside a write transaction. In WAL
    // mode, TRUNCATE moves the log into the main file and empties it, so the size of the main file
    // then covers all the data.
    conn.exec("DELETE FROM cache_desc_pending; PRAGMA wal_checkpoint(TRUNCATE);");
}

}  // namespace sorvane::bench
