/*
 * Runs the match_log_filter command on the fixture's logs and checks which caches it answers. A
 * rule looks at the text, the finder and the type of a log; rules and groups are then joined from
 * left to right into one list of codes. Most tests are tables of groups and expected codes. The
 * last ones interrupt a scan on purpose and change the data from other connections, because the
 * command keeps its list of codes between calls.
 */
#include "connection_probes.h"
#include "filter_fixture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace sorvane;
using sorvane::testing::codes_of;
using sorvane::testing::fixture_codes;

namespace {

// The defaults give a rule for logs of every type. The order of the parameters differs from the
// order in the array form, where the operator comes second.
Json rule(const std::string& text, const std::string& type = "all", const std::string& combinator = "and",
          const std::string& op = "contains") {
    return Json{{"text", text}, {"operator", op}, {"logType", type}, {"combinator", combinator}};
}

Json group(Json rules, const std::string& combinator = "and") {
    return sorvane::testing::rule_group(std::move(rules), combinator);
}

class LogFilter : public sorvane::testing::FilterFixture {
protected:
    std::vector<std::string> match(const Json& groups) { return codes_of(app_.ok("match_log_filter", {{"groups", groups}})); }

    void expect_all(const std::vector<sorvane::testing::MatchCase>& cases) {
        sorvane::testing::expect_matches(app_, "match_log_filter", cases);
    }
};

const auto kAll = fixture_codes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
const auto kNone = std::vector<std::string>{};

TEST_F(LogFilter, TextIsSoughtInLogTextAndFinderIgnoringCase) {
    // In GC1001 "tftc" occurs twice: as part of the finder in the "Found it" log and in the text
    // of the note. Setting the type therefore shows which of the two was searched. Unlike
    // descriptions, log texts keep their tags, so "<b>super" is a hit.
    expect_all({
        {"text or finder", Json{group({rule("Tftc")})}, fixture_codes({1})},
        {"finder only (found it)", Json{group({rule("Tftc", "Found it")})}, fixture_codes({1})},
        {"text only (write note)", Json{group({rule("TFTC", "write note")})}, fixture_codes({1})},
        {"trimmed text", Json{group({rule("  nichts ")})}, fixture_codes({2})},
        {"markup is searched as stored", Json{group({rule("<b>super")})}, fixture_codes({6})},
        {"no such text", Json{group({rule("zebra")})}, kNone},
    });
}

TEST_F(LogFilter, TypesAreComparedLowerCasedButNotTrimmed) {
    // Text and type must be met by the same log. GC1001 has a "Found it" log and a note with
    // "Danke", but no single log with both; GC1004's "Danke" has a type that ends in a blank.
    // Hence the empty answer. An empty type means the same as "all".
    expect_all({
        {"found it", Json{group({rule("", "Found it")})}, fixture_codes({1, 6})},
        {"type trimmed on the rule side", Json{group({rule("", "  FOUND IT  ")})}, fixture_codes({1, 6})},
        {"stored type with trailing blank", Json{group({rule("danke", "Found it")})}, kNone},
        {"ALL", Json{group({rule("dose", "ALL")})}, fixture_codes({6})},
        {"  all  ", Json{group({rule("dose", "  all  ")})}, fixture_codes({6})},
        {"empty type", Json{group({rule("dose", "")})}, fixture_codes({6})},
        {"any type text", Json{group({rule("", "Needs Maintenance")})}, fixture_codes({5})},
    });
}

TEST_F(LogFilter, NegatedRulesPassCachesWithoutLogs) {
    // A negated rule passes a cache when none of its logs match, not when some log doesn't. GC1001
    // drops out for "gefunden" although its second log lacks the word, and GC1003 passes with no
    // logs at all.
    expect_all({
        {"no found log", Json{group({rule("", "Found it", "and", "notContains")})}, fixture_codes({2, 3, 4, 5, 7, 8, 9, 10})},
        {"no log with the text", Json{group({rule("gefunden", "all", "and", "NOTCONTAINS")})},
         fixture_codes({3, 4, 5, 6, 7, 8, 9, 10})},
    });
}

TEST_F(LogFilter, CodesAreComparedExactly) {
    // GC1005's own log says "Logbuch voll"; the "TFTC" log is stored under gc1005.
    expect_all({
        {"other letter case does not count", Json{group({rule("tftc", "all", "and")}), group({rule("logbuch")}, "or")},
         fixture_codes({1, 5})},
        {"log of a missing cache", Json{group({rule("gert")})}, kNone},
        {"lower-case code", Json{group({rule("dora")})}, kNone},
    });
}

TEST_F(LogFilter, RulesAndGroupsCombineFromLeftToRight) {
    // First case: {1} and {1} = {1}, then or {6} = {1,6}. Joined from the right it would be {1}
    // and {1,6} = {1}. In the last case the "or" of the first group joins nothing, so {1,2} and
    // {2} leaves {2}.
    expect_all({
        {"A and B or C", Json{group({rule("tftc"), rule("anna"), rule("dose", "all", "or")})}, fixture_codes({1, 6})},
        {"A or B and C", Json{group({rule("tftc"), rule("dose", "all", "or"), rule("anna")})}, fixture_codes({1})},
        {"groups joined by or", Json{group({rule("nichts")}), group({rule("logbuch")}, "Or")}, fixture_codes({2, 5})},
        {"first group's or is ignored", Json{group({rule("gefunden")}, "or"), group({rule("bernd")})}, fixture_codes({2})},
    });
}

TEST_F(LogFilter, RulesWithoutTextAndTypeTakeNoPart) {
    // A rule drops out only if its text is blank and it names no type; with a type such as "Found
    // it" a blank text still counts. In the last case "nichts" becomes the first rule, so its "or"
    // has no effect and the answer is {2}.
    expect_all({
        {"no groups", Json::array(), kAll},
        {"blank text of every type", Json{group({rule("  ", "all")}), group({rule("", " ALL ")}, "or")}, kAll},
        {"blank first rule", Json{group({rule(" "), rule("nichts", "all", "or")}), group({rule("", "")})},
         fixture_codes({2})},
    });
}

TEST_F(LogFilter, RulesAsArraysAndMissingKeys) {
    EXPECT_EQ(match(Json::parse(R"([["and", [["tftc", "contains", "all", "and"]]]])")), fixture_codes({1}));
    // In object form the text alone is enough: the rule then searches for it in logs of every
    // type.
    EXPECT_EQ(match(Json::parse(R"([{"rules": [{"text": "dose"}]}])")), fixture_codes({6}));
    // A number is refused, not turned into text.
    EXPECT_EQ(app_.err("match_log_filter", {{"groups", Json::parse(R"([{"rules": [{"text": 1}]}])")}}),
              "invalid args `groups` for command `match_log_filter`: invalid type: integer `1`, expected a string");
    EXPECT_EQ(app_.err("match_log_filter", {{"groups", Json::parse(R"(["and"])")}}),
              "invalid args `groups` for command `match_log_filter`: invalid type: string \"and\", expected struct "
              "LogFilterGroup");
}

// A scan that fails half-way is answered as an error; its rows so far are no answer.
TEST_F(LogFilter, ScanFailureIsAnErrorNotAShorterList) {
    struct ScanCase {
        const char* table;
        int steps;  // instructions before the interruption: a few rows into the scan
        const char* expected;
    };
    // The code list is kept between matches of unchanged data, so the case that
    // interrupts its scan comes first, while no list is kept yet.
    for (const auto& c : {ScanCase{"FROM caches", 12, "Log-Filter fehlgeschlagen: interrupted"},
                          ScanCase{"FROM cache_logs", 40, "Log-Filter konnte nicht ausgeführt werden: interrupted"}}) {
        SCOPED_TRACE(c.table);
        // Declared before the trace so that it outlives it: the trace's callback refers to this
        // variable.
        std::optional<sorvane::testing::InterruptAfter> interrupt;
        sorvane::testing::StatementTrace trace(conn(), [&](std::string_view sql) {
            // The interruption is armed when the first statement on the wanted table appears, so
            // the steps are counted from there and not from the start of the command. The check
            // for an existing one keeps later statements from arming it again.
            if (sql.find(c.table) != std::string_view::npos && !interrupt) interrupt.emplace(conn(), c.steps);
        });
        EXPECT_EQ(app_.err("match_log_filter", {{"groups", Json{group({rule("tftc")})}}}), c.expected);
    }
}

// The code list kept between matches is read again after any change: one
// written through the active connection, or committed by another one.
TEST_F(LogFilter, KeptCodesFollowEveryConnectionsChanges) {
    // No fixture log has this type, so the first answer is empty and every later code comes from
    // this test.
    const Json groups{group({rule("", "Webcam Photo Taken")})};
    EXPECT_EQ(match(groups), kNone);
    insert_cache("GC2001", std::nullopt, std::nullopt);
    insert_log("GC2001", "Webcam Photo Taken", "Anna", "Bild");
    EXPECT_EQ(match(groups), (std::vector<std::string>{"GC2001"}));
    {
        // A second connection to the same file; the block closes it before the next match. Its
        // commit doesn't pass through the active connection, which has to notice it all the same.
        db::Connection other = db::Connection::open(conn().path());
        other.exec("INSERT INTO caches (gc_code, name, lat, lon) VALUES ('GC2002', 'Zwei', 1, 2);"
                   "INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text)"
                   " VALUES ('w2', 'GC2002', '2024-01-01', 'Webcam Photo Taken', 'Bernd', 'Bild');");
    }
    EXPECT_EQ(match(groups), (std::vector<std::string>{"GC2001", "GC2002"}));
    {
        db::Connection other = db::Connection::open(conn().path());
        // A removed cache must leave the answer just as a new one enters it.
        other.exec("DELETE FROM caches WHERE gc_code = 'GC2001'");
    }
    EXPECT_EQ(match(groups), (std::vector<std::string>{"GC2002"}));
}

TEST(LogFilterWithoutCollection, AnswerIsEmpty) {
    sorvane::testing::TestApp app;
    EXPECT_EQ(app.ok("match_log_filter", {{"groups", Json{group({rule("tftc")})}}}), Json::array());
}

}  // namespace
