// Files of other tools, as users bring them.
#include "gpx/gpx_parser.h"
#include "util/ascii_text.h"
#include "util/unicode_text.h"
#include "gpx_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace sorvane::gpx {
namespace {

// Like read_fixture, but for the test data shared beyond this folder; the path is relative to its
// root.
GpxReadResult read_shared(const std::string& relative, const std::optional<std::string>& cacher = std::nullopt) {
    return read_gpx_file(test::shared_file(relative), cacher);
}

std::size_t log_count(const GpxReadResult& result) {
    std::size_t logs = 0;
    for (const GpxCache& cache : result.caches) logs += cache.logs.size();
    return logs;
}

// Every text that leaves the reader is valid UTF-8 (the JSON answers need it).
void expect_valid_utf8(const GpxReadResult& result) {
    // find_invalid_utf8 gives the place of the first bad byte, or npos when there is none.
    const auto check = [](const std::string& text) { EXPECT_EQ(find_invalid_utf8(text), std::string::npos) << text; };
    for (const GpxCache& cache : result.caches) {
        check(cache.gc_code);
        check(cache.name);
        // The description is optional and may be read only when present.
        if (cache.long_description) check(*cache.long_description);
        for (const GpxLog& log : cache.logs) check(log.text);
    }
    for (const GpxWaypoint& waypoint : result.waypoints) check(waypoint.name);
}

TEST(RealFiles, EveryGpxInputOfTheSharedTestDataParses) {
    // The counts belong to the content of these files: a changed file needs a changed row. The
    // HomeZone query comes as a pair, with the caches in one file and their 183 waypoints in the
    // other, so each has zeros where its partner has numbers.
    const struct {
        const char* file;
        std::size_t caches, logs, waypoints;
    } files[] = {
        {"gpsbabel/gc/GC7FA4.gpx", 1, 5, 0},
        {"gpsbabel/gc/GCGCA8.gpx", 1, 25, 0},
        {"gpsbabel/gc/GCGCA8_nasty.gpx", 1, 1, 0},
        {"gpsbabel/geocaching.gpx", 9, 0, 0},
        {"cachebox3/GS_PQ/6004539_HomeZone.gpx", 500, 2534, 0},
        {"cachebox3/GS_PQ/6004539_HomeZone-wpts.gpx", 0, 0, 183},
        {"cachebox3/GSAK_1_1.gpx", 1, 1, 0},
        {"cachebox3/gsak-correctedCoords.gpx", 1, 0, 0},
        {"cachebox3/TestCache3_WP_Parents_1_0.gpx", 1, 2, 1},
        {"cachebox3/TestCache3_WP_Parents_1_1.gpx", 1, 2, 1},
        {"cachebox3/GC2T9RW.gpx", 1, 20, 1},
        {"cachebox3/GC52BKF.gpx", 1, 20, 0},
        {"cachebox3/OCF19A.gpx", 1, 2, 3},
        {"cachebox3/acb_export.gpx", 351, 1460, 434},
    };
    for (const auto& f : files) {
        // Adds the file name to every failure reported in this turn of the loop.
        SCOPED_TRACE(f.file);
        GpxReadResult result;
        // The result is declared outside because the macro puts its statement into a block of its
        // own. A throw ends the whole test, so the files after it are not tried.
        ASSERT_NO_THROW(result = read_shared(f.file));
        EXPECT_EQ(result.caches.size(), f.caches);
        EXPECT_EQ(log_count(result), f.logs);
        EXPECT_EQ(result.waypoints.size(), f.waypoints);
        // No skipped entry means that each wpt of the file ended up as a cache or as a waypoint.
        EXPECT_EQ(result.skipped, 0u);
        expect_valid_utf8(result);
    }
}

TEST(RealFiles, PocketQueryCachesAreFullCachesWithUpperCaseCodesAndRealLogIds) {
    const GpxReadResult result = read_shared("cachebox3/GS_PQ/6004539_HomeZone.gpx");
    // Sets drop duplicates, so the sizes checked at the end, equal to the cache and log counts in
    // the table above, show that no code and no log id occurs twice in the file.
    std::set<std::string> codes, log_ids;
    for (const GpxCache& cache : result.caches) {
        EXPECT_TRUE(cache.has_cache_data);
        EXPECT_EQ(cache.gc_code, ascii_upper(cache.gc_code));
        EXPECT_EQ(cache.gc_code.rfind("GC", 0), 0u);
        codes.insert(cache.gc_code);
        for (const GpxLog& log : cache.logs) {
            EXPECT_EQ(log.gc_code, cache.gc_code);
            log_ids.insert(log.log_id);
        }
    }
    EXPECT_EQ(codes.size(), 500u);
    EXPECT_EQ(log_ids.size(), 2534u);
}

TEST(RealFiles, PocketQueryWaypointsNameTheirCachesByTheirCodes) {
    const GpxReadResult caches = read_shared("cachebox3/GS_PQ/6004539_HomeZone.gpx");
    const GpxReadResult result = read_shared("cachebox3/GS_PQ/6004539_HomeZone-wpts.gpx");
    std::set<std::string> codes;
    for (const GpxCache& cache : caches.caches) codes.insert(cache.gc_code);
    std::set<std::string> parents;
    for (const GpxWaypoint& waypoint : result.waypoints) {
        SCOPED_TRACE(waypoint.code);
        // For example AAV272 has the prefix AA and the parent GCV272. Cutting by bytes is enough
        // here, as these codes are plain ASCII.
        EXPECT_EQ(waypoint.parent_gc_code, "GC" + ascii_upper(waypoint.code.substr(2)));
        EXPECT_EQ(waypoint.prefix, waypoint.code.substr(0, 2));
        // The parent has to exist in the other file of the pair; a waypoint whose parent is
        // unknown there could not be attached to a cache.
        EXPECT_EQ(codes.count(waypoint.parent_gc_code), 1u);
        parents.insert(waypoint.parent_gc_code);
    }
    // Several waypoints may share a cache: 183 of them lead to 89 parents.
    EXPECT_EQ(parents.size(), 89u);
    ASSERT_FALSE(result.waypoints.empty());
    EXPECT_EQ(result.waypoints[0].code, "AAV272");
    EXPECT_EQ(result.waypoints[0].waypoint_type, "Stages of a Multicache");
}

TEST(RealFiles, PlainGpxWaypointsAreBareCaches) {
    // That there are nine caches to loop over is checked by the table above.
    const GpxReadResult result = read_shared("gpsbabel/geocaching.gpx");
    for (const GpxCache& cache : result.caches) {
        EXPECT_FALSE(cache.has_cache_data) << cache.gc_code;
        EXPECT_EQ(cache.container, "Unknown");
    }
}

TEST(RealFiles, GsakCorrectedCoordinatesFavouritePointsAndNote) {
    const GpxReadResult result = read_shared("cachebox3/gsak-correctedCoords.gpx");
    ASSERT_EQ(result.caches.size(), 1u);
    const GpxCache& cache = result.caches[0];
    EXPECT_TRUE(cache.has_corrected_coords);
    // Exact comparison works because the reader and the compiler turn the same decimal text into
    // the nearest double. An absent value would compare as unequal.
    EXPECT_EQ(cache.orig_lat, 48.766867);
    EXPECT_EQ(cache.orig_lon, 9.183033);
    EXPECT_EQ(cache.favorite_points, 31);
    EXPECT_EQ(cache.personal_note, "Gc Note");
}

TEST(RealFiles, GsakParentLinksTheWaypointInGpx10And11Alike) {
    // The code S1WP003 alone would lead to GCWP003, but the cache is called ACWP003, so the link
    // holds only if the Parent element is read, as a direct child in one version and inside
    // extensions in the other.
    for (const char* file : {"cachebox3/TestCache3_WP_Parents_1_0.gpx", "cachebox3/TestCache3_WP_Parents_1_1.gpx"}) {
        const GpxReadResult result = read_shared(file);
        ASSERT_EQ(result.waypoints.size(), 1u) << file;
        EXPECT_EQ(result.waypoints[0].code, "S1WP003");
        EXPECT_EQ(result.waypoints[0].parent_gc_code, "ACWP003");
        ASSERT_EQ(result.caches.size(), 1u);
        EXPECT_EQ(result.caches[0].gc_code, "ACWP003");
    }
}

TEST(RealFiles, UserFoundDateOfGsakWithTheOnlyFoundLog) {
    const GpxReadResult result = read_shared("cachebox3/GSAK_1_1.gpx");
    ASSERT_EQ(result.caches.size(), 1u);
    EXPECT_TRUE(result.caches[0].found);
    EXPECT_FALSE(result.caches[0].available);
    EXPECT_TRUE(result.caches[0].archived);
    // Must hold before the date is read through the optional below. Only the day is compared, the
    // first ten characters; the time and offset are left open.
    ASSERT_TRUE(result.caches[0].found_date.has_value());
    EXPECT_EQ(result.caches[0].found_date->substr(0, 10), "2011-01-08");
}

}  // namespace
}  // namespace sorvane::gpx
