/*
 * Checks that the list text written directly for cache records equals the dump of the JSON value
 * built from the same records, with one record full of hard cases and one left at its defaults.
 */
#include "db/caches/cache_json.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorvane::caches {
namespace {

CacheRecord awkward_record() {
    CacheRecord r;
    r.id = -7;
    r.gc_code = "GC\"1\\";
    r.name = "Tab\there, line\nbreak, bell\x07, delete\x7f, umlaut \xc3\xa4, emoji \xf0\x9f\x98\x80, slash /";
    r.difficulty = 1.0;
    r.terrain = 0.1;
    r.favorite_points = std::numeric_limits<int64_t>::min();
    // JSON has no number for NaN or infinity, so lat and lon must both come out as null.
    r.lat = std::numeric_limits<double>::quiet_NaN();
    r.lon = -std::numeric_limits<double>::infinity();
    r.elevation = 1e-7;
    r.orig_lat = 123456789012345680.0;
    r.orig_lon = 5e-324;
    // Above the signed 64-bit maximum: passed through int64_t, it would not come out as the same
    // number.
    r.waypoint_count = std::numeric_limits<uint64_t>::max();
    r.attributes = {{42, true}, {1, false}};
    r.recent_logs = {{"Found it", "2024-05-01", "A \"B\""}};
    r.last_found_date = "2024-05-01";
    return r;
}

TEST(CacheJsonTest, StreamedTextEqualsTheDumpOfTheJsonValue) {
    std::vector<CacheRecord> records{awkward_record(), CacheRecord{}};
    EXPECT_EQ(cache_list_json_text(records), to_json_text(cache_list_to_json(records)));
    EXPECT_EQ(cache_list_json_text({}), "[]");
}

TEST(CacheJsonTest, NonFiniteRealsAreNull) {
    Json j = cache_record_to_json(awkward_record());
    EXPECT_TRUE(j["lat"].is_null());
    EXPECT_TRUE(j["lon"].is_null());
    // A real that becomes null still keeps its key.
    EXPECT_EQ(j.size(), 50u);
}

}  // namespace
}  // namespace sorvane::caches
