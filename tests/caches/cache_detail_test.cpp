/*
 * Checks the four commands that read one cache: its detail record, logs, attributes and waypoints.
 * Rows are written straight into the tables and the answers compared for order, key order and
 * error texts. The detail draws on the same logs and attributes as the list commands, but shortens
 * them to a summary, so several tests ask for both. The lists answer an empty array where the
 * detail answers an error.
 */
#include "cache_fixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace sorvane::caches::test {
namespace {

using ::testing::ElementsAre;

// Gives the keys in the order in which the object holds them. This relies on Json keeping
// insertion order; with sorted keys, the expected lists below, which begin with id and logId,
// would not match.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

class CacheDetailTest : public CacheStoreTest {};

TEST_F(CacheDetailTest, WithoutACollectionOnlyTheDetailIsAnError) {
    sorvane::testing::TestApp fresh;
    EXPECT_EQ(fresh.err("get_cache_detail", {{"gcCode", "GC1"}}), "Keine aktive Datenbank geöffnet.");
    EXPECT_EQ(fresh.ok("get_cache_logs", {{"gcCode", "GC1"}}), Json::array());
    EXPECT_EQ(fresh.ok("get_cache_attributes", {{"gcCode", "GC1"}}), Json::array());
    EXPECT_EQ(fresh.ok("get_waypoints", {{"parentGcCode", "GC1"}}), Json::array());
}

TEST_F(CacheDetailTest, UnknownCodeAndOtherLetterCaseAreNotFound) {
    add_cache("GC12345");
    add_log("GC12345", "L1", "2024-01-01", "Found it");
    // The second code differs from the stored one in letter case alone and has a log under it, so
    // a lookup that ignored case would find something.
    for (const char* code : {"GC0000", "gc12345"}) {
        EXPECT_EQ(t.err("get_cache_detail", {{"gcCode", code}}),
                  std::string("Cache '") + code + "' konnte nicht geladen werden: Query returned no rows");
        EXPECT_EQ(t.ok("get_cache_logs", {{"gcCode", code}}), Json::array());
        EXPECT_EQ(t.ok("get_cache_attributes", {{"gcCode", code}}), Json::array());
        EXPECT_EQ(t.ok("get_waypoints", {{"parentGcCode", code}}), Json::array());
    }
}

// The name decides just among attributes with the same inc: Z comes before B because B does not
// apply.
TEST_F(CacheDetailTest, AttributesComeApplyingFirstThenByName) {
    add_cache("GC1");
    add_attribute("GC1", 1, false, "B");
    add_attribute("GC1", 2, true, "Z");
    add_attribute("GC1", 3, true, "A");
    std::vector<std::string> names;
    for (const auto& a : t.ok("get_cache_attributes", {{"gcCode", "GC1"}})) names.push_back(a["name"]);
    EXPECT_THAT(names, ElementsAre("A", "Z", "B"));
    // The detail keeps the order of the list but cuts each entry down to its id and inc.
    EXPECT_EQ(t.ok("get_cache_detail", {{"gcCode", "GC1"}})["attributes"],
              Json::parse(R"([{"attributeId":3,"inc":true},{"attributeId":2,"inc":true},{"attributeId":1,"inc":false}])"));
}

TEST_F(CacheDetailTest, TwelveLogsAllListedNewestFirstFiveInTheSummary) {
    add_cache("GC1");
    // The day is padded to two digits, so that the dates sort as text: 2024-01-02 comes before
    // 2024-01-12.
    for (int i = 1; i <= 12; ++i) add_log("GC1", "L" + std::to_string(i), fmt::format("2024-01-{:02}", i), "Found it");
    add_log("GC1", "L13", "2024-01-12", "Write note");  // same date, higher id: newer
    auto logs = t.ok("get_cache_logs", {{"gcCode", "GC1"}});
    ASSERT_EQ(logs.size(), 13u);
    EXPECT_EQ(logs[0]["logId"], "L13");
    EXPECT_EQ(logs[1]["logId"], "L12");
    auto detail = t.ok("get_cache_detail", {{"gcCode", "GC1"}});
    EXPECT_EQ(detail["logCount"], 13);
    // The summary holds the five newest logs, while logCount still covers all 13.
    EXPECT_EQ(detail["recentLogs"].size(), 5u);
    EXPECT_EQ(detail["recentLogs"][0]["logType"], "Write note");
    EXPECT_EQ(detail["lastFoundDate"], "2024-01-12");
}

// The order of the keys is part of the answer, so a field moved within a record fails here even if
// its value is right.
TEST_F(CacheDetailTest, RowRecordsHaveTheirKeysInOrder) {
    add_cache("GC1");
    add_log("GC1", "L1", "2024-01-01", "Found it");
    add_attribute("GC1", 1, true, "Dogs");
    add_waypoint("WP1", "GC1");
    EXPECT_THAT(keys_of(t.ok("get_cache_logs", {{"gcCode", "GC1"}})[0]),
                ElementsAre("id", "logId", "gcCode", "logDate", "logType", "finder", "finderId", "text", "encoded",
                            "logLat", "logLon"));
    EXPECT_THAT(keys_of(t.ok("get_cache_attributes", {{"gcCode", "GC1"}})[0]),
                ElementsAre("id", "gcCode", "attributeId", "inc", "name"));
    auto waypoint = t.ok("get_waypoints", {{"parentGcCode", "GC1"}})[0];
    EXPECT_THAT(keys_of(waypoint), ElementsAre("id", "code", "parentGcCode", "prefix", "name", "waypointType", "lat",
                                               "lon", "comment", "url"));
    // Fields without a value stay in the record as null and are not left out.
    EXPECT_TRUE(waypoint["comment"].is_null());
    EXPECT_TRUE(waypoint["url"].is_null());
}

TEST_F(CacheDetailTest, WaypointsComeByCode) {
    add_cache("GC1");
    // Inserted out of code order, so that the order of the row ids cannot pass for the order by
    // code.
    for (const char* code : {"WP3", "PK1", "S2"}) add_waypoint(code, "GC1");
    std::vector<std::string> codes;
    for (const auto& w : t.ok("get_waypoints", {{"parentGcCode", "GC1"}})) codes.push_back(w["code"]);
    EXPECT_THAT(codes, ElementsAre("PK1", "S2", "WP3"));
}

TEST_F(CacheDetailTest, UnreadableRowsFailWithTheLoadersTexts) {
    add_cache("GC1");
    // Stores a blob where the loader expects text. The index in the message counts from zero over
    // the columns of a log: id is 0, finderId 6 and text 7.
    exec("INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text) VALUES ('L1', 'GC1', '2024', 'x', 'f', x'ff')");
    EXPECT_EQ(t.err("get_cache_logs", {{"gcCode", "GC1"}}),
              "Zeilenfehler: Invalid column type Blob at index: 7, name: text");
    // The detail reads the logs for its summary, so one unreadable log fails the whole record,
    // with the same text as the list.
    EXPECT_EQ(t.err("get_cache_detail", {{"gcCode", "GC1"}}),
              "Zeilenfehler: Invalid column type Blob at index: 7, name: text");
}

}  // namespace
}  // namespace sorvane::caches::test
