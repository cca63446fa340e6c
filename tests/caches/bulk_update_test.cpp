/*
 * Checks the bulk update on two levels. The statement tests turn a JSON request into SQL text and
 * bound values without a database; the others send the request through the bulk_update_caches
 * command and read the rows back. In a request each set... flag decides whether a column is
 * written, and a separate key carries the value. The fixture's three caches start with user_data_2
 * and found_date filled, so a column written without being asked for shows up.
 */
#include "cache_fixture.h"
#include "db/caches/bulk_update.h"

#include <gmock/gmock.h>

namespace sorvane::caches::test {
namespace {

// The flags are listed out of order on purpose: setUserData4 before setUserFlag keeps its place,
// but setFoundDate before setUserData1 moves to the end of the SET list. The code takes the number
// after the last value, so setStatus, which writes two columns, together with setFound puts it at
// ?4.
TEST(BulkUpdateStatementTest, SetListFollowsTheFixedOrderAndNumbersItsParameters) {
    struct Case {
        std::vector<const char*> flags;
        const char* sql;  // null: nothing asked for
    } cases[] = {
        {{"setUserData4", "setUserFlag"}, "UPDATE caches SET user_data_4 = ?1, user_flag = ?2 WHERE gc_code = ?3"},
        {{"setStatus", "setFound"}, "UPDATE caches SET found = ?1, available = ?2, archived = ?3 WHERE gc_code = ?4"},
        {{"setFoundDate", "setUserData1", "setUserData2", "setUserData3"},
         "UPDATE caches SET user_data_1 = ?1, user_data_2 = ?2, user_data_3 = ?3, found_date = ?4 WHERE gc_code = ?5"},
        {{}, nullptr},
    };
    for (const auto& c : cases) {
        Json request = bulk_request(Json::array({"GC1"}));
        for (const char* flag : c.flags) request[flag] = true;
        auto statement = build_bulk_update(bulk_update_request_from_json(request));
        // Without a flag there is no statement at all, rather than one with an empty SET list.
        if (!c.sql) {
            EXPECT_FALSE(statement.has_value());
            continue;
        }
        ASSERT_TRUE(statement.has_value());
        EXPECT_EQ(statement->sql, c.sql);
    }
}

TEST(BulkUpdateStatementTest, RequestTextOnlyEverBecomesAValue) {
    Json request = bulk_request(Json::array({"GC1"}));
    request["setUserData1"] = true;
    // Text that would change the statement if it were pasted in; it has to come back unchanged as
    // the first bound value, with the SQL showing just ?1.
    request["userData1"] = "x = 1, found = 1 --";
    request["setFoundDate"] = true;
    // A blank date becomes an empty optional, which clears the column, and does not drop the
    // column from the SET list.
    request["foundDate"] = "   ";
    auto statement = build_bulk_update(bulk_update_request_from_json(request));
    ASSERT_TRUE(statement.has_value());
    EXPECT_EQ(statement->sql, "UPDATE caches SET user_data_1 = ?1, found_date = ?2 WHERE gc_code = ?3");
    EXPECT_EQ(std::get<std::optional<std::string>>(statement->values[0]), "x = 1, found = 1 --");
    EXPECT_EQ(std::get<std::optional<std::string>>(statement->values[1]), std::nullopt);
}

class BulkUpdateTest : public CacheStoreTest {
protected:
    void SetUp() override {
        CacheStoreTest::SetUp();
        for (const char* code : {"GC1", "GC2", "GC3"}) add_cache(code, "C", "user_data_2 = 'keep', found_date = '2020-01-01'");
    }
    Json bulk(const Json& request) { return t.ok("bulk_update_caches", {{"request", request}}); }
};

// The order of the checks matters: an empty code list or a request without flags answers 0 before
// a database is looked for. Once there are both a code and a flag, the missing collection is an
// error and is logged.
TEST_F(BulkUpdateTest, NothingToDoAnswersZeroEvenWithoutACollection) {
    sorvane::testing::TestApp fresh;
    Json flagged = bulk_request(Json::array({"GC1"}));
    EXPECT_EQ(fresh.ok("bulk_update_caches", {{"request", bulk_request(Json::array())}}), 0);
    EXPECT_EQ(fresh.ok("bulk_update_caches", {{"request", flagged}}), 0);
    flagged["setFound"] = true;
    separate_log_entries();
    EXPECT_EQ(fresh.err("bulk_update_caches", {{"request", flagged}}), "Keine aktive Datenbank geöffnet.");
    EXPECT_EQ(test::error_log_entries(fresh, "cache.bulk_update"), 1);
}

TEST_F(BulkUpdateTest, WritesOnlyTheFieldsAskedFor) {
    Json request = bulk_request(Json::array({"GC1", "GC2"}));
    request["setUserData1"] = true;
    request["userData1"] = "  one  ";
    // The value comes without its setUserData2 flag, so the stored 'keep' has to survive.
    request["userData2"] = "ignored";
    request["setFound"] = true;
    request["found"] = true;
    request["setStatus"] = true;
    // With setStatus on, the two missing keys count as false, and both columns are written as 0.
    request.erase("available");
    request.erase("archived");
    EXPECT_EQ(bulk(request), 2);
    // Reads as one, keep, 1, 0, 0, 2020-01-01. A NULL in any of the columns would make the whole
    // concatenation NULL, so this also shows that none was cleared.
    EXPECT_EQ(query_text("SELECT user_data_1 || user_data_2 || found || available || archived || found_date FROM caches "
                         "WHERE gc_code = 'GC1'"),
              "onekeep1002020-01-01");
    EXPECT_EQ(query_text("SELECT user_data_1 IS NULL FROM caches WHERE gc_code = 'GC3'"), "1");
}

TEST_F(BulkUpdateTest, BlankValueClearsTheField) {
    Json request = bulk_request(Json::array({"GC1"}));
    request["setUserData2"] = true;
    request["userData2"] = " \t";
    EXPECT_EQ(bulk(request), 1);
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM caches WHERE user_data_2 IS NULL"), 1);
}

TEST_F(BulkUpdateTest, CountsEveryMatchedRunAndNothingForOtherCodes) {
    // The answer adds up the matches of each listed code: GC1 counts twice, while gc2, the code
    // with a leading space and the unknown GC9 match nothing. That gives 2, although a single row
    // is flagged.
    Json request = bulk_request(Json::array({"GC1", "GC1", "gc2", " GC3", "GC9"}));
    request["setUserFlag"] = true;
    request["userFlag"] = true;
    EXPECT_EQ(bulk(request), 2);
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM caches WHERE user_flag = 1"), 1);
}

TEST_F(BulkUpdateTest, FailureOnTheLastCodeRollsBackEveryEarlierOne) {
    add_cache("GCLAST");
    // Lets the first three updates through and aborts the fourth, so there is earlier work to
    // undo; its text ends up at the end of the error message.
    exec("CREATE TRIGGER no_last BEFORE UPDATE ON caches WHEN OLD.gc_code = 'GCLAST' BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
    Json request = bulk_request(Json::array({"GC1", "GC2", "GC3", "GCLAST"}));
    request["setUserData4"] = true;
    request["userData4"] = "new";
    EXPECT_EQ(t.err("bulk_update_caches", {{"request", request}}),
              "Cache 'GCLAST' konnte nicht aktualisiert werden: kaputt");
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM caches WHERE user_data_4 IS NOT NULL"), 0);
    EXPECT_EQ(error_log_entries("cache.bulk_update"), 1);
}

TEST_F(BulkUpdateTest, ReadsTheRequestAsAnArrayOfItsValues) {
    // Here the place in the array stands for the key. The two neighbouring true values are the
    // found flag and its value, which is why found reads 1 afterwards.
    Json values = Json::array({Json::array({"GC1"}), false, nullptr, false, nullptr, false, nullptr, false, nullptr,
                               true, true, false, nullptr, false, false, false, false, false});
    EXPECT_EQ(bulk(values), 1);
    EXPECT_EQ(query_int("SELECT found FROM caches WHERE gc_code = 'GC1'"), 1);
}

}  // namespace
}  // namespace sorvane::caches::test
