/*
 * Checks create_cache from the sent data to the stored row and the answered record. The code is
 * trimmed, upper-cased and checked, then the name and the coordinates; after that the values are
 * normalised and stored with their attributes, and the cache is read back for the answer. Refusals
 * are checked by their exact text and by the number of rows left in the table. Some tests put rows
 * or a trigger into the database first, to reach a duplicate code, logs that are already there, or
 * a failing read-back.
 */
#include "cache_fixture.h"

#include <gmock/gmock.h>

namespace sorvane::caches::test {
namespace {

using ::testing::HasSubstr;

constexpr const char* kBadCode = "Ungültiger GC-Code (1–20 Zeichen, nur Buchstaben, Ziffern, '-' oder '_').";

class CacheCreateTest : public CacheStoreTest {
protected:
    Json create(const Json& data) { return t.ok("create_cache", {{"data", data}}); }
    std::string create_err(const Json& data) { return t.err("create_cache", {{"data", data}}); }
};

// A blank url counts as none, so the link is built from the normalised code GC12AB and not from
// the text as sent; the stored row and the answer have to agree on it.
TEST_F(CacheCreateTest, CodeIsTrimmedUpperCasedAndGetsTheDefaultListingUrl) {
    auto data = update_data(" gc12ab ");
    data["url"] = "   ";
    auto r = create(data);
    EXPECT_EQ(r["gcCode"], "GC12AB");
    EXPECT_EQ(r["url"], "https://coord.info/GC12AB");
    EXPECT_EQ(query_text("SELECT url FROM caches WHERE gc_code = 'GC12AB'"), "https://coord.info/GC12AB");
}

// Twenty characters pass and twenty-one do not. A default link is given just to codes that start
// with GC: the bare GC gets one, while G and OC1234 are stored without. The letter Ä is refused,
// so letters here means the ASCII ones.
TEST_F(CacheCreateTest, CodeRules) {
    struct Case {
        std::string sent;
        const char* stored;  // null: refused
        const char* url;     // null: none
    } cases[] = {
        {"GC", "GC", "https://coord.info/GC"},
        {"G", "G", nullptr},
        {"oc1234", "OC1234", nullptr},
        {"GC-_123456789012345", "GC-_123456789012345", "https://coord.info/GC-_123456789012345"},
        {std::string(20, 'A'), "AAAAAAAAAAAAAAAAAAAA", nullptr},
        {std::string(21, 'A'), nullptr, nullptr},
        {"GC 12", nullptr, nullptr},
        {"GC.12", nullptr, nullptr},
        {"GC\xc3\x84" "1", nullptr, nullptr},
        {"   ", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Uses call instead of ok or err, because the table mixes codes that are accepted with
        // codes that are refused.
        auto result = t.call("create_cache", {{"data", update_data(c.sent)}});
        if (!c.stored) {
            EXPECT_EQ(result.error, kBadCode) << c.sent;
            continue;
        }
        ASSERT_TRUE(result.ok) << c.sent << ": " << result.error;
        EXPECT_EQ(result.value["gcCode"], c.stored);
        EXPECT_EQ(result.value["url"], c.url ? Json(c.url) : Json(nullptr)) << c.sent;
    }
    // The five accepted codes of the table; a refused one must not leave a row behind.
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM caches"), 5);
}

TEST_F(CacheCreateTest, CodePresentInAnyLetterCaseIsRefusedAndLogged) {
    // Put in directly and in lower case, because the command itself would store the code in upper
    // case.
    add_cache("gc12ab");
    EXPECT_EQ(create_err(update_data("GC12AB")), "Ein Cache mit dem Code 'GC12AB' existiert bereits in dieser Datenbank.");
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM caches"), 1);
    EXPECT_EQ(error_log_entries("cache.create"), 1);
}

TEST_F(CacheCreateTest, ChecksComeInOrderCodeNameCoordinates) {
    // Code, name and latitude are all wrong at first and are put right one at a time, so each
    // error shows which check comes next.
    auto data = update_data("GC 1", "  ");
    data["lat"] = 91;
    EXPECT_EQ(create_err(data), kBadCode);
    data["gcCode"] = "GC1";
    EXPECT_EQ(create_err(data), "Der Cache-Name darf nicht leer sein.");
    data["name"] = "Name";
    EXPECT_EQ(create_err(data), "Ungültige Koordinaten (Breitengrad -90..90, Längengrad -180..180).");
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM caches"), 0);
}

// Two kinds of treatment meet here. A blank cacheType falls back to Traditional Cache, while an
// empty container stays empty; elevation 9000.5 and favoritePoints -3 become null, but difficulty
// 0 is kept as a value.
TEST_F(CacheCreateTest, ValuesAreNormalisedAsStored) {
    auto data = update_data("GC1", "  Name  ");
    data["cacheType"] = "  ";
    data["container"] = "";
    data["elevation"] = 9000.5;
    data["favoritePoints"] = -3;
    data["difficulty"] = 0;
    data["owner"] = "  Owner  ";
    data["userData1"] = " \t ";
    // The flag is stored as sent, even though no original coordinates come with it.
    data["hasCorrectedCoords"] = true;
    auto r = create(data);
    EXPECT_EQ(r["name"], "Name");
    EXPECT_EQ(r["cacheType"], "Traditional Cache");
    EXPECT_EQ(r["container"], "");
    EXPECT_TRUE(r["elevation"].is_null());
    EXPECT_TRUE(r["favoritePoints"].is_null());
    EXPECT_EQ(r["difficulty"], 0.0);
    EXPECT_EQ(r["owner"], "Owner");
    EXPECT_TRUE(r["userData1"].is_null());
    EXPECT_EQ(r["hasCorrectedCoords"], true);
    EXPECT_TRUE(r["origLat"].is_null());
    EXPECT_EQ(r["shortDescriptionHtml"], false);
    // Creating a cache also files one row in cache_desc_pending.
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM cache_desc_pending"), 1);
}

TEST_F(CacheCreateTest, AttributesAreWrittenLaterEntryWinning) {
    auto data = update_data("GC1");
    data["attributes"] = Json::parse(
        R"([{"attributeId":5,"inc":true,"name":" Z "},{"attributeId":5,"inc":false,"name":"Y"},{"attributeId":1,"inc":true,"name":"A"}])");
    auto r = create(data);
    // Attribute 5 was sent twice, and the later entry with inc false replaces the first, so two
    // attributes remain of three entries. The applying one is listed first.
    EXPECT_EQ(r["attributes"], Json::parse(R"([{"attributeId":1,"inc":true},{"attributeId":5,"inc":false}])"));
    EXPECT_EQ(r["attributeCount"], 2);
    for (Json empty : {Json::array(), Json(nullptr)}) {
        // Each round needs a code of its own, or the second create would be refused as a
        // duplicate.
        auto other = update_data(empty.is_null() ? "GC2" : "GC3");
        other["attributes"] = empty;
        EXPECT_EQ(create(other)["attributes"], Json::array());
    }
}

TEST_F(CacheCreateTest, AnswerCarriesTheLogSummaryOfLogsAlreadyStoredForTheCode) {
    add_log("GC1", "L1", "2024-03-01", "Didn't find it");
    add_log("GC1", "L2", "2024-02-01", "Found it");
    auto r = create(update_data("GC1"));
    EXPECT_EQ(r["logCount"], 2);
    // Counted from the newest log backwards: L1 of March is a miss, and the find L2 of February
    // ends the run at 1.
    EXPECT_EQ(r["consecutiveDnfCount"], 1);
    EXPECT_EQ(r["lastFoundDate"], "2024-02-01");
    EXPECT_EQ(r["recentLogs"].size(), 2u);
}

TEST_F(CacheCreateTest, StoredCacheIsAnsweredEvenWhenItsReadBackFails) {
    // Damages the row right after its insert: the insert succeeds, but sym then holds a blob that
    // cannot be read as text.
    exec("CREATE TRIGGER break_row AFTER INSERT ON caches BEGIN UPDATE caches SET sym = x'ff' WHERE id = NEW.id; END");
    auto data = update_data("gc5");
    data["attributes"] = Json::parse(R"([{"attributeId":42,"inc":true,"name":"Needs maintenance"}])");
    auto r = create(data);
    EXPECT_EQ(r["gcCode"], "GC5");
    EXPECT_EQ(r["name"], "Name");
    EXPECT_GT(r["id"].get<int64_t>(), 0);
    EXPECT_EQ(r["url"], "https://coord.info/GC5");
    // The answer has to come from the sent data here, attributes included: attribute 42 is counted
    // and sets hasNeedsMaintenance.
    EXPECT_EQ(r["attributeCount"], 1);
    EXPECT_EQ(r["hasNeedsMaintenance"], true);
    // Pins the shape of this answer; a field added to the record or dropped from it has to be
    // matched here.
    EXPECT_EQ(r.size(), 50u);
    // The command succeeds, yet the failed read-back leaves an entry in the error log.
    EXPECT_EQ(error_log_entries("cache.create"), 1);
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM caches WHERE gc_code = 'GC5'"), 1);
}

TEST_F(CacheCreateTest, WithoutACollectionTheShortTextIsAnsweredAndLogged) {
    sorvane::testing::TestApp fresh;
    separate_log_entries();
    EXPECT_EQ(fresh.err("create_cache", {{"data", update_data("GC1")}}), "Keine aktive Datenbank geöffnet.");
    EXPECT_EQ(test::error_log_entries(fresh, "cache.create"), 1);
}

// A missing key and a null are both refused while the arguments are read, before the create itself
// runs, so the error log stays empty.
TEST_F(CacheCreateTest, MissingKeyIsAnArgumentErrorAndNotLogged) {
    auto data = update_data("GC1");
    data.erase("available");
    EXPECT_EQ(create_err(data), "invalid args `data` for command `create_cache`: missing field `available`");
    // Starts again from complete data, so that the null is the one thing wrong with it.
    data = update_data("GC1");
    data["userFlag"] = nullptr;
    EXPECT_THAT(create_err(data), HasSubstr("invalid type: null, expected a boolean"));
    EXPECT_EQ(error_log_entries("cache.create"), 0);
}

}  // namespace
}  // namespace sorvane::caches::test
