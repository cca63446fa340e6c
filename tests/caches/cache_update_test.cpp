/*
 * Checks update_cache by its answer, by the rows it leaves behind and by its error texts. One
 * cache, GC1, named "Old" at 50/8, is stored before each test. A test sends full edit data with a
 * few keys changed, then compares the answer with the expected values, with the stored columns or
 * with get_cache_detail. Where an update must fail, it sends another name, so that finding "Old"
 * afterwards shows that nothing was written.
 */
#include "cache_fixture.h"

#include <gmock/gmock.h>

namespace sorvane::caches::test {
namespace {

class CacheUpdateTest : public CacheStoreTest {
protected:
    void SetUp() override {
        // Has to come first: it creates the collection that add_cache writes to.
        CacheStoreTest::SetUp();
        add_cache("GC1", "Old", "lat = 50, lon = 8");
    }
    Json update(const Json& data) { return t.ok("update_cache", {{"data", data}}); }
    std::string update_err(const Json& data) { return t.err("update_cache", {{"data", data}}); }
    Json moved_to(double lat, double lon, bool corrected) {
        auto data = update_data("GC1");
        data["lat"] = lat;
        data["lon"] = lon;
        data["hasCorrectedCoords"] = corrected;
        return update(data);
    }
    // Reads the originals back through another command, so a test sees what was stored and not
    // just what the update answered.
    Json originals() {
        auto r = t.ok("get_cache_detail", {{"gcCode", "GC1"}});
        return Json::array({r["origLat"], r["origLon"]});
    }
};

TEST_F(CacheUpdateTest, OriginalCoordinatesRule) {
    // The limit applies to latitude and longitude separately and in both directions: 50.0000002
    // and 7.9999998 are each 2e-7 away and count as moves, while 5e-8 in both does not.
    struct Case {
        const char* stored_originals;  // SQL assignment
        double lat, lon;
        bool corrected;
        Json expected;
    } cases[] = {
        // Moved by more than 1e-7 degrees: the position before the edit becomes the original.
        {"orig_lat = NULL, orig_lon = NULL", 50.0000002, 8.0, true, Json::array({50.0, 8.0})},
        {"orig_lat = NULL, orig_lon = NULL", 50.0, 7.9999998, true, Json::array({50.0, 8.0})},
        // Within 1e-7 in both: the originals stay empty.
        {"orig_lat = NULL, orig_lon = NULL", 50.00000005, 8.00000005, true, Json::array({nullptr, nullptr})},
        {"orig_lat = NULL, orig_lon = NULL", 50.0, 8.0, true, Json::array({nullptr, nullptr})},
        // One original missing and no move: both become empty.
        {"orig_lat = 49, orig_lon = NULL", 50.0, 8.0, true, Json::array({nullptr, nullptr})},
        // Stored originals are kept, corrected or not.
        {"orig_lat = 49, orig_lon = 7", 51.0, 9.0, true, Json::array({49.0, 7.0})},
        {"orig_lat = 49, orig_lon = 7", 51.0, 9.0, false, Json::array({49.0, 7.0})},
        {"orig_lat = NULL, orig_lon = 7", 51.0, 9.0, false, Json::array({nullptr, 7.0})},
    };
    for (const auto& c : cases) {
        // Puts the cache back to 50/8, since the case before may have moved it and the rule
        // measures from the stored position. No WHERE is needed with one cache.
        exec(std::string("UPDATE caches SET lat = 50, lon = 8, ") + c.stored_originals);
        auto r = moved_to(c.lat, c.lon, c.corrected);
        EXPECT_EQ(Json::array({r["origLat"], r["origLon"]}), c.expected) << c.stored_originals << " " << c.lat << " " << c.lon;
        EXPECT_EQ(originals(), c.expected);
        EXPECT_EQ(r["hasCorrectedCoords"], c.corrected);
    }
}

TEST_F(CacheUpdateTest, SecondMoveKeepsTheFirstOriginals) {
    moved_to(50.1, 8.1, true);
    // The position before this edit is 50.1/8.1, but the originals set by the first move must not
    // be replaced by it.
    moved_to(50.2, 8.2, true);
    EXPECT_EQ(originals(), Json::array({50.0, 8.0}));
}

TEST_F(CacheUpdateTest, AttributesNullKeepsRowsEmptyArrayDeletesThem) {
    add_attribute("GC1", 7, true, "Seven");
    auto data = update_data("GC1");
    data["attributes"] = nullptr;
    EXPECT_EQ(update(data)["attributeCount"], 1);
    // A missing key acts like null. Both are tried before the empty array, while there is still a
    // row to keep.
    data.erase("attributes");
    EXPECT_EQ(update(data)["attributeCount"], 1);
    data["attributes"] = Json::array();
    EXPECT_EQ(update(data)["attributes"], Json::array());
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM cache_attributes"), 0);
    // When an id occurs twice, the last entry wins: 9 ends up as one attribute with inc false.
    data["attributes"] = Json::parse(R"([{"attributeId":9,"inc":true,"name":"a"},{"attributeId":9,"inc":false,"name":"b"}])");
    EXPECT_EQ(update(data)["attributes"], Json::parse(R"([{"attributeId":9,"inc":false}])"));
}

// An elevation outside -500 to 9000 or a negative number of favorites is stored as null and does
// not fail the update, while a difficulty of 7 is taken as it is. Text is trimmed; if nothing
// remains, user data and the note become null but the cache type becomes an empty string. The
// limits themselves, such as latitude 90, are still valid.
TEST_F(CacheUpdateTest, ValueRules) {
    struct Case {
        const char* key;
        Json sent;
        Json answered;
    } cases[] = {
        {"elevation", -500, -500.0},   {"elevation", 9000, 9000.0},   {"elevation", 9000.1, nullptr},
        {"elevation", -500.1, nullptr}, {"favoritePoints", -1, nullptr}, {"favoritePoints", 0, 0},
        {"difficulty", 7, 7.0},        {"userData1", "   ", nullptr},  {"owner", "  Owner ", "Owner"},
        {"cacheType", "  ", ""},       {"personalNote", "\n", nullptr}, {"lat", 90, 90.0},
        {"lon", -180, -180.0},
    };
    for (const auto& c : cases) {
        auto data = update_data("GC1");
        data[c.key] = c.sent;
        EXPECT_EQ(update(data)[c.key], c.answered) << c.key << " " << c.sent;
    }
}

TEST_F(CacheUpdateTest, CoordinatesOutOfRangeFailBeforeAnyWrite) {
    // Unlike an elevation, a coordinate just beyond its limit rejects the whole edit.
    for (auto [key, value] : {std::pair{"lat", 90.0001}, std::pair{"lon", 180.5}}) {
        auto data = update_data("GC1", "New");
        data[key] = value;
        EXPECT_EQ(update_err(data), "Ungültige Koordinaten (Breitengrad -90..90, Längengrad -180..180).");
    }
    EXPECT_EQ(query_text("SELECT name FROM caches"), "Old");
}

TEST_F(CacheUpdateTest, CodeMustMatchExactly) {
    // The code is neither trimmed nor changed in letter case, and the error quotes it as it was
    // sent.
    for (const char* code : {"gc1", " GC1", "GC2"}) {
        EXPECT_EQ(update_err(update_data(code, "New")), std::string("Cache '") + code + "' wurde nicht gefunden.");
    }
    EXPECT_EQ(query_text("SELECT name FROM caches"), "Old");
    // The three messages differ in their code, so the error log drops none of them as a repeat.
    EXPECT_EQ(error_log_entries("cache.update"), 3);
}

TEST_F(CacheUpdateTest, UntouchedColumnsKeepTheirValues) {
    // None of these columns has a key in the sent data, so an update that wrote the full row would
    // reset them.
    exec("UPDATE caches SET cache_id = '77', placed_by = 'P', owner_id = 'O', found_log_id = 5, "
         "short_description_html = 1, gpx_desc = 'g', sym = 's', imported_at = '2020-01-01 00:00:00'");
    auto r = update(update_data("GC1", "New"));
    EXPECT_EQ(r["name"], "New");
    EXPECT_EQ(r["cacheId"], "77");
    EXPECT_EQ(r["placedBy"], "P");
    EXPECT_EQ(r["foundLogId"], 5);
    EXPECT_EQ(r["shortDescriptionHtml"], true);
    EXPECT_EQ(r["gpxDesc"], "g");
    EXPECT_EQ(r["importedAt"], "2020-01-01 00:00:00");
}

TEST_F(CacheUpdateTest, AnswerIsTheFullRecordWithItsLogSummary) {
    add_waypoint("WP1", "GC1");
    add_log("GC1", "L1", "2024-03-03", "Didn't find it", "A");
    add_log("GC1", "L2", "2024-03-02", "Needs Maintenance", "B");
    add_log("GC1", "L3", "2024-03-01", "Found it", "C");
    auto r = update(update_data("GC1", "New"));
    EXPECT_EQ(r["waypointCount"], 1);
    EXPECT_EQ(r["logCount"], 3);
    EXPECT_EQ(r["recentLogs"].size(), 3u);
    EXPECT_EQ(r["lastFoundDate"], "2024-03-01");
    EXPECT_EQ(r["lastLogDate"], "2024-03-03");
    // From the newest log backwards there is one miss before the maintenance log and the find.
    EXPECT_EQ(r["consecutiveDnfCount"], 1);
    // No attribute is stored here, so the flag comes from the log type alone.
    EXPECT_EQ(r["hasNeedsMaintenance"], true);
    EXPECT_EQ(r["shortDescription"], "short");
    EXPECT_EQ(r, t.ok("get_cache_detail", {{"gcCode", "GC1"}}));
}

TEST_F(CacheUpdateTest, StoredChangeIsAnsweredEvenWhenItsReadBackFails) {
    exec("UPDATE caches SET placed_by = 'Placer', imported_at = '2020-01-01 00:00:00'");
    // The trigger fires when the update sets the name and puts a blob into sym. The write itself
    // succeeds, but the row can no longer be read as a record. Its inner UPDATE leaves the name
    // alone and so does not fire it again.
    exec("CREATE TRIGGER break_row AFTER UPDATE OF name ON caches BEGIN UPDATE caches SET sym = x'ff' WHERE id = NEW.id; END");
    auto r = update(update_data("GC1", "New"));
    EXPECT_EQ(r["name"], "New");
    // Neither this nor the import time is in the sent data, so the answer cannot have been built
    // from the request alone.
    EXPECT_EQ(r["placedBy"], "Placer");
    EXPECT_EQ(r["importedAt"], "2020-01-01 00:00:00");
    EXPECT_EQ(query_text("SELECT name FROM caches"), "New");
    // The failed read back shows in the error log, not in the answer.
    EXPECT_EQ(error_log_entries("cache.update"), 1);
}

TEST_F(CacheUpdateTest, FailingAttributeRollsBackTheWholeUpdate) {
    // The trigger refuses attribute 13 alone, so attribute 1, which comes first, is already
    // inserted by then. ABORT undoes just the failing statement; the new name and attribute 1 go
    // away only if the command rolls back its whole transaction.
    exec("CREATE TRIGGER no_attr BEFORE INSERT ON cache_attributes WHEN NEW.attribute_id = 13 "
         "BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
    auto data = update_data("GC1", "New");
    data["attributes"] = Json::parse(R"([{"attributeId":1,"inc":true,"name":"a"},{"attributeId":13,"inc":true,"name":"b"}])");
    EXPECT_EQ(update_err(data), "Attribut #13 konnte nicht gespeichert werden: kaputt");
    EXPECT_EQ(query_text("SELECT name FROM caches"), "Old");
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM cache_attributes"), 0);
}

TEST_F(CacheUpdateTest, ChangedDescriptionQueuesTheCacheForTheIndex) {
    // Clears what storing the cache in SetUp may have queued, so that the count below comes from
    // the update.
    exec("DELETE FROM cache_desc_pending");
    update(update_data("GC1", "New"));
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM cache_desc_pending"), 1);
    exec("DELETE FROM cache_desc_pending");
    // The descriptions are the same as in the first update and just the name differs, so nothing
    // is queued.
    update(update_data("GC1", "Newer"));
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM cache_desc_pending"), 0);
}

}  // namespace
}  // namespace sorvane::caches::test
