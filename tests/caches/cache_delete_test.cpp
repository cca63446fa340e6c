/*
 * Checks that deleting a cache takes its waypoints, logs and attributes along, and that a failure
 * puts all of them back. The two commands answer different numbers: delete_cache says how many
 * caches are left, delete_caches how many it removed. The fixture gives each of its three caches
 * one row in every child table, and the tests compare sums over these tables before looking at the
 * answers' side effects.
 */
#include "cache_fixture.h"

namespace sorvane::caches::test {
namespace {

class CacheDeleteTest : public CacheStoreTest {
protected:
    void SetUp() override {
        CacheStoreTest::SetUp();
        for (const char* code : {"GC1", "GC2", "GC3"}) {
            add_cache(code);
            add_waypoint(std::string("WP") + code, code);
            add_log(code, std::string("L") + code, "2024-01-01", "Found it");
            add_attribute(code, 1, true, "Dogs");
        }
    }
    // A complete cache of the fixture adds up to 4: its own row, one waypoint, one log and one
    // attribute. Any other sum above 0 means a partial delete. The single parameter ?1 serves all
    // four counts.
    int64_t rows_of(const std::string& code) {
        auto st = conn().prepare(
            "SELECT (SELECT COUNT(*) FROM caches WHERE gc_code = ?1) + (SELECT COUNT(*) FROM waypoints WHERE "
            "parent_gc_code = ?1) + (SELECT COUNT(*) FROM cache_logs WHERE gc_code = ?1) + (SELECT COUNT(*) FROM "
            "cache_attributes WHERE gc_code = ?1)");
        st.bind(1, code);
        // The result of step needs no check, because a SELECT of counts without a FROM yields one
        // row even for an unknown code.
        st.step();
        return st.get_int(0);
    }
};

TEST_F(CacheDeleteTest, DeleteCacheRemovesEverythingOfTheCacheAndAnswersTheRest) {
    EXPECT_EQ(t.ok("delete_cache", {{"gcCode", "GC2"}}), 2);
    EXPECT_EQ(rows_of("GC2"), 0);
    EXPECT_EQ(rows_of("GC1"), 4);
    // The pending rows started at one for each cache, so the deleted cache's row has to be gone
    // too.
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM cache_desc_pending"), 2);
}

TEST_F(CacheDeleteTest, UnknownCodeOrOtherLetterCaseDeletesNothing) {
    // Nothing matches, so the answer is still all 3 caches; codes are compared with their letter
    // case.
    for (const char* code : {"GC9", "gc1"}) EXPECT_EQ(t.ok("delete_cache", {{"gcCode", code}}), 3);
    EXPECT_EQ(rows_of("GC1"), 4);
}

TEST_F(CacheDeleteTest, DeleteCacheIsOneTransaction) {
    exec("CREATE TRIGGER keep BEFORE DELETE ON caches WHEN OLD.gc_code = 'GC2' BEGIN SELECT RAISE(ABORT, 'nein'); END");
    EXPECT_EQ(t.err("delete_cache", {{"gcCode", "GC2"}}), "Cache 'GC2' konnte nicht gelöscht werden: nein");
    EXPECT_EQ(rows_of("GC2"), 4);  // its waypoints, logs and attributes are back as well
    EXPECT_EQ(error_log_entries("cache.delete"), 1);
}

TEST_F(CacheDeleteTest, DeleteCachesCountsEachCacheOnce) {
    // GC1 is listed twice but can be removed once, and GC9 does not exist, which makes 1.
    EXPECT_EQ(t.ok("delete_caches", {{"gcCodes", {"GC1", "GC1", "GC9"}}}), 1);
    EXPECT_EQ(rows_of("GC1"), 0);
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM caches"), 2);
}

TEST_F(CacheDeleteTest, FailureForOneCodeKeepsEveryListedCache) {
    // Blocks the last code of the list, so a delete that kept its earlier steps would lose GC1 and
    // GC2.
    exec("CREATE TRIGGER keep BEFORE DELETE ON caches WHEN OLD.gc_code = 'GC3' BEGIN SELECT RAISE(ABORT, 'nein'); END");
    EXPECT_EQ(t.err("delete_caches", {{"gcCodes", {"GC1", "GC2", "GC3"}}}), "Cache 'GC3' konnte nicht gelöscht werden: nein");
    for (const char* code : {"GC1", "GC2", "GC3"}) EXPECT_EQ(rows_of(code), 4) << code;
    EXPECT_EQ(error_log_entries("cache.delete_many"), 1);
}

TEST_F(CacheDeleteTest, CodeWithoutCacheRowStillRemovesTheRowsFiledUnderIt) {
    add_waypoint("WPORPHAN", "GCORPHAN");
    add_log("GCORPHAN", "LORPHAN", "2024-01-01", "Write note");
    add_attribute("GCORPHAN", 1, true, "Dogs");
    // The answer counts cache rows alone, so it is 0 although a waypoint, a log and an attribute
    // are removed.
    EXPECT_EQ(t.ok("delete_caches", {{"gcCodes", {"GCORPHAN"}}}), 0);
    EXPECT_EQ(rows_of("GCORPHAN"), 0);
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM caches"), 3);
}

TEST(CacheDeleteWithoutCollectionTest, EmptyListAnswersZeroOtherwiseTheShortText) {
    sorvane::testing::TestApp fresh;
    separate_log_entries();
    // An empty list is answered before the collection is looked for; with a code in it the same
    // command fails and is logged.
    EXPECT_EQ(fresh.ok("delete_caches", {{"gcCodes", Json::array()}}), 0);
    EXPECT_EQ(fresh.err("delete_caches", {{"gcCodes", {"GC1"}}}), "Keine aktive Datenbank geöffnet.");
    EXPECT_EQ(error_log_entries(fresh, "cache.delete_many"), 1);
    EXPECT_EQ(fresh.err("delete_cache", {{"gcCode", "GC1"}}), "Keine aktive Datenbank geöffnet.");
}

}  // namespace
}  // namespace sorvane::caches::test
