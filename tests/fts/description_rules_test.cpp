/*
 * Runs the match_description_rules command against a collection of ten known caches and compares
 * the codes it answers, order included. rule() and group() build the JSON argument; expect_all()
 * works through tables of cases, and match() gives a single answer where a test changes data
 * between two searches. Some tests also put a StatementTrace on the connection before they search,
 * which pins down the SQL a term leads to and not just its result. The fixture is built anew for
 * each test, so rows changed by one test are not seen by the next.
 */
#include "connection_probes.h"
#include "db/fts/description_rules.h"
#include "filter_fixture.h"
#include "core/app_state.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace sorvane;
using sorvane::testing::codes_of;
using sorvane::testing::fixture_codes;
using sorvane::testing::StatementTrace;

namespace {

// The combinator joins a rule to the result of the rules before it, so "A or B" is written by
// giving B the "or". Field comes last among the parameters: a case that sets it has to spell out
// combinator and operator too.
Json rule(const std::string& term, const std::string& combinator = "and", const std::string& op = "contains",
          const std::string& field = "both") {
    return Json{{"field", field}, {"operator", op}, {"term", term}, {"combinator", combinator}};
}

Json group(Json rules, const std::string& combinator = "and") {
    return sorvane::testing::rule_group(std::move(rules), combinator);
}

class DescriptionRules : public sorvane::testing::FilterFixture {
protected:
    std::vector<std::string> match(const Json& groups) {
        return codes_of(app_.ok("match_description_rules", {{"groups", groups}}));
    }

    void expect_all(const std::vector<sorvane::testing::MatchCase>& cases) {
        sorvane::testing::expect_matches(app_, "match_description_rules", cases);
    }
};

// The answer when no rule takes part: every fixture cache, in the order of the codes.
const auto kAll = fixture_codes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

TEST_F(DescriptionRules, FieldsAndOperators) {
    // "waldrand" stands in GC1001's short and in GC1005's long description, so the answer shows
    // which field was searched. Field names count only in lower case: "LONG" answers both caches,
    // not just GC1005. The operator notContains is recognised in any letter case, and an unknown
    // operator searches like contains.
    expect_all({
        {"both", Json{group({rule("waldrand")})}, fixture_codes({1, 5})},
        {"short only", Json{group({rule("waldrand", "and", "contains", "short")})}, fixture_codes({1})},
        {"long only", Json{group({rule("waldrand", "and", "contains", "long")})}, fixture_codes({5})},
        {"LONG is both", Json{group({rule("waldrand", "and", "contains", "LONG")})}, fixture_codes({1, 5})},
        {"empty field is both", Json{group({rule("waldrand", "and", "contains", "")})}, fixture_codes({1, 5})},
        {"notContains", Json{group({rule("waldrand", "and", "notContains")})}, fixture_codes({2, 3, 4, 6, 7, 8, 9, 10})},
        {"NOTCONTAINS", Json{group({rule("waldrand", "and", "NOTCONTAINS")})}, fixture_codes({2, 3, 4, 6, 7, 8, 9, 10})},
        {"doesNotContain means contains", Json{group({rule("waldrand", "and", "doesNotContain")})}, fixture_codes({1, 5})},
        {"letter case of the term", Json{group({rule("WALDrand")})}, fixture_codes({1, 5})},
    });
}

TEST_F(DescriptionRules, RulesAndGroupsCombineFromLeftToRight) {
    // Each rule is applied to the result so far, with no precedence of "and" over "or". "A or B
    // and C" runs {1,5} or {1} = {1,5}, then and {5} = {5}; if "and" bound tighter it would be
    // {1,5}. Groups follow the same scheme: {5} or {1,5}, then and {1}, leaves {1}. The first
    // combinator has nothing before it to join.
    expect_all({
        {"A and B or C", Json{group({rule("waldrand"), rule("mühle"), rule("uv-lampe", "or")})}, fixture_codes({1, 5})},
        {"A or B and C", Json{group({rule("waldrand"), rule("mühle", "or"), rule("uv-lampe")})}, fixture_codes({5})},
        {"C or A and B", Json{group({rule("uv-lampe"), rule("waldrand", "or"), rule("mühle")})}, fixture_codes({1})},
        {"groups joined by or", Json{group({rule("waldrand")}), group({rule("stadt")}, "OR")}, fixture_codes({1, 2, 5})},
        {"groups joined by and", Json{group({rule("waldrand")}), group({rule("bach")})}, fixture_codes({1})},
        {"first group's or is ignored", Json{group({rule("waldrand")}, "or"), group({rule("mühle")})}, fixture_codes({1})},
        {"first rule's or is ignored", Json{group({rule("waldrand", "or"), rule("mühle")})}, fixture_codes({1})},
        {"three groups without precedence",
         Json{group({rule("uv-lampe")}), group({rule("waldrand")}, "or"), group({rule("mühle")})}, fixture_codes({1})},
        {"equal terms twice", Json{group({rule("waldrand"), rule("waldrand", "or")})}, fixture_codes({1, 5})},
    });
}

TEST_F(DescriptionRules, BlankTermsTakeNoPart) {
    // A blank term is left out together with its combinator; it does not count as a rule that
    // matches everything. So " " followed by "or stadt" gives {2} and not all ten caches. A group
    // whose rules are all blank, or that has none, drops out the same way. Blank includes the
    // no-break space.
    expect_all({
        {"no groups", Json::array(), kAll},
        {"only blank terms", Json{group({rule("  "), rule("\u00a0\t")}), group(Json::array())}, kAll},
        {"blank first rule: next one is first", Json{group({rule(" "), rule("stadt", "or")})}, fixture_codes({2})},
        {"blank middle rule: next joins the ones before",
         Json{group({rule("waldrand"), rule("", "or"), rule("mühle")})}, fixture_codes({1})},
        {"group of blanks is skipped", Json{group({rule("waldrand")}), group({rule(" ")}, "or"), group({rule("bach")})},
         fixture_codes({1})},
    });
}

TEST_F(DescriptionRules, ShortTermsThroughInstrLongerOnesThroughTheIndex) {
    // What decides is the number of characters: one or two are sought with instr, three or more
    // through the index. Both ways search the converted text, ignoring letter case: "☺" is found
    // although GC1008 stores it as a numeric entity, and "Ä" finds the small letter in "Zähle" and
    // "Rätsel".
    expect_all({
        {"two characters inside words", Json{group({rule("ze")})}, fixture_codes({6, 7})},
        {"one character", Json{group({rule("Ä")})}, fixture_codes({2, 8})},
        {"one symbol", Json{group({rule("☺")})}, fixture_codes({8})},
        {"two characters, short field", Json{group({rule("ze", "and", "contains", "short")})}, std::vector<std::string>{}},
        {"three characters", Json{group({rule("ALT")})}, fixture_codes({1})},
        {"three characters in the long field", Json{group({rule("geo", "and", "contains", "long")})}, fixture_codes({10})},
    });

    // The answers alone could not tell the two ways apart, so the statements are counted. The
    // trace has to be in place before match() runs.
    StatementTrace trace(conn());
    match(Json{group({rule("ze")})});
    EXPECT_EQ(trace.containing("instr(").size(), 1u);
    EXPECT_TRUE(trace.containing("MATCH").empty());

    // One more letter moves the same word to the index, with the query bound as a parameter and no
    // instr scan beside it.
    StatementTrace index_trace(conn());
    match(Json{group({rule("zec")})});
    EXPECT_EQ(index_trace.containing("MATCH ?1").size(), 1u);
    EXPECT_TRUE(index_trace.containing("instr(").empty());
}

TEST_F(DescriptionRules, TermsAreSearchedLiterally) {
    // Set up before the table runs, so that the two checks at the end cover the statements of all
    // its cases.
    StatementTrace trace(conn());
    // Read as query syntax, "hallo" OR "see" would find GC1004 and GC1006, and wald* would find
    // the caches with "Waldrand". The empty answers show that operators and stars are sought as
    // plain characters.
    expect_all({
        {"quoted word", Json{group({rule("\"hallo\"")})}, fixture_codes({4})},
        {"one quote", Json{group({rule("hallo\"")})}, fixture_codes({4})},
        {"a lone quote", Json{group({rule("\"")})}, fixture_codes({4})},
        {"query syntax is text", Json{group({rule("\"hallo\" OR \"see\"")})}, std::vector<std::string>{}},
        {"NEAR is text", Json{group({rule("NEAR(hallo see)")})}, std::vector<std::string>{}},
        {"star is text", Json{group({rule("wald*")})}, std::vector<std::string>{}},
        {"ampersand", Json{group({rule("dunkelheit & mit")})}, fixture_codes({5})},
    });
    // The words of the terms must not turn up in the SQL text; they travel as bound values.
    EXPECT_TRUE(trace.containing("hallo").empty());
    EXPECT_TRUE(trace.containing("wald").empty());
}

TEST_F(DescriptionRules, WhiteSpaceInsideTermsIsFoldedLikeTheIndex) {
    // The indexed text holds single blanks, so runs of white space inside a term have to shrink to
    // one as well. The ends are trimmed: GC1005 has "Waldrand." with a full stop, which a term
    // ending in a blank would miss.
    expect_all({
        {"two blanks", Json{group({rule("alte  mühle")})}, fixture_codes({1})},
        {"tab and no-break space", Json{group({rule("alte\t\u00a0mühle")})}, fixture_codes({1})},
        {"framed by blanks", Json{group({rule("  am   waldrand ")})}, fixture_codes({1, 5})},
    });
}

TEST_F(DescriptionRules, NegatedRulesHoldForMissingDescriptions) {
    // GC1003 has neither description and must still pass a negated rule; in SQL a comparison with
    // NULL is not true, negated or not. The two lengths take this through the index and through
    // instr. "am" also sits inside "UV-Lampe", one more reason why GC1005 is absent.
    expect_all({
        {"three characters", Json{group({rule("see", "and", "notContains")})}, fixture_codes({1, 2, 3, 4, 5, 7, 8, 9, 10})},
        {"two characters", Json{group({rule("am", "and", "notContains")})}, fixture_codes({2, 3, 4, 7, 8, 9})},
    });
}

TEST_F(DescriptionRules, PlainTextWithAngleBracketsAndEntitiesIsFound) {
    // A "<" opens a tag only if it can be one. In GC1007 no ">" ever follows "<b Zecken", so the
    // words after it stay searchable.
    expect_all({
        {"3 > 2", Json{group({rule("3 > 2")})}, fixture_codes({2})},
        {"a < b", Json{group({rule("a < b")})}, fixture_codes({2})},
        {"after an unclosed <", Json{group({rule("zecken")})}, fixture_codes({7})},
        {"decimal entity", Json{group({rule("löse")})}, fixture_codes({8})},
        {"hexadecimal entity", Json{group({rule("über")})}, fixture_codes({8})},
    });
}

TEST_F(DescriptionRules, ChangedDescriptionsAreIndexedBeforeTheSearch) {
    EXPECT_EQ(match(Json{group({rule("waldrand")})}), fixture_codes({1, 5}));
    // Both rows are changed by plain SQL with no command in between, so the next match itself has
    // to bring the index up to date. GC1009 gains the word and GC1001 loses it, which turns {1,5}
    // into {5,9}.
    conn().exec("UPDATE caches SET long_description = 'Jetzt am <i>Waldrand</i>' WHERE gc_code = 'GC1009'");
    conn().exec("UPDATE caches SET short_description = 'Aussicht' WHERE gc_code = 'GC1001'");
    EXPECT_EQ(match(Json{group({rule("waldrand")})}), fixture_codes({5, 9}));
    EXPECT_EQ(pending_count(), 0);
}

TEST_F(DescriptionRules, ManyCandidatesAreScannedLikeFew) {
    // One transaction for all rows spares a commit for each of the 5000 inserts.
    db::Transaction tx(conn());
    // Four padded digits make the order of the codes as text equal to the order of the numbers, so
    // GCX4999 comes last.
    for (int i = 0; i < 5000; ++i) insert_cache(fmt::format("GCX{:04}", i), "Waldrand", std::nullopt);
    tx.commit();
    const auto answer = match(Json{group({rule("waldrand")})});
    // The 5000 new caches plus GC1001 and GC1005. This is an ASSERT because the lines below index
    // into the list and would read past a shorter one.
    ASSERT_EQ(answer.size(), 5002u);
    EXPECT_EQ(answer[0], "GC1001");
    EXPECT_EQ(answer[1], "GC1005");
    EXPECT_EQ(answer.back(), "GCX4999");
    // Eight fixture caches lack "waldrand" and none of the new ones do; "or mühle" brings GC1001
    // back, which makes nine.
    EXPECT_EQ(match(Json{group({rule("waldrand", "and", "notContains"), rule("mühle", "or")})}).size(), 9u);
}

TEST_F(DescriptionRules, GroupsAndRulesAsArrays) {
    // In array form the position gives the meaning: a group is combinator, rules; a rule is field,
    // operator, term, combinator.
    const Json groups = Json::parse(R"([["and", [["long", "contains", "waldrand", "and"]]]])");
    EXPECT_EQ(match(groups), fixture_codes({5}));
}

TEST_F(DescriptionRules, UnreadableGroupsAreRefused) {
    const std::string prefix = "invalid args `groups` for command `match_description_rules`: ";
    EXPECT_EQ(app_.err("match_description_rules", {{"groups", Json::parse(R"([{"rules": [{"field": "long", "operator": "contains"}]}])")}}),
              prefix + "missing field `term`");
    EXPECT_EQ(app_.err("match_description_rules", {{"groups", Json::parse(R"([{"rules": ["x"]}])")}}),
              prefix + "invalid type: string \"x\", expected struct DescriptionFilterRule");
    EXPECT_EQ(app_.err("match_description_rules", {{"groups", Json::parse(R"([3])")}}),
              prefix + "invalid type: integer `3`, expected struct DescriptionFilterGroup");
    // An array has no names to report, so a rule that is one element short is refused by its
    // length.
    EXPECT_EQ(app_.err("match_description_rules", {{"groups", Json::parse(R"([{"rules": [["long", "contains", "x"]]}])")}}),
              prefix + "invalid length 3, expected struct DescriptionFilterRule with 4 elements");
}

TEST_F(DescriptionRules, FailuresAreAnsweredAsErrors) {
    // Stopped this early, the call fails while it reads the state of the index, before any search.
    // The caller must get that error and not an empty list.
    sorvane::testing::InterruptAfter interrupt(conn(), 1);
    EXPECT_EQ(app_.err("match_description_rules", {{"groups", Json{group({rule("waldrand")})}}}),
              "Suchindex-Status konnte nicht ermittelt werden: interrupted");
}

// A collection indexed under the earlier rule, where every tag split words
// (" w ort "), is indexed again once when it is opened, so a search finds the
// word that the listing shows.
TEST_F(DescriptionRules, ACollectionIndexedUnderTheEarlierRuleIsIndexedAgainOnOpening) {
    const int64_t id = insert_cache("GC2001", "Kurz", "<p>W<b>or</b>t</p><p>am</p>Waldrand");
    const std::string path = app_.ok("get_db_status")["activePath"];
    // Puts the old text into the index under the cache's own rowid, while the caches table keeps
    // the HTML to convert again.
    conn().prepare("INSERT OR REPLACE INTO cache_desc_fts (rowid, short_plain, long_plain) VALUES (?1, ' kurz ', ?2)")
        .bind(1, id)
        .bind(2, " w ort am waldrand ")
        .run();
    // With the queue emptied, match() has no reason to convert the row anew, so the old text stays
    // in place until the collection is opened.
    conn().exec("DELETE FROM cache_desc_pending;"
                "UPDATE metadata SET value = '2' WHERE key = 'desc_fts_pending_v1'");
    EXPECT_EQ(match(Json{group({rule("wort")})}), std::vector<std::string>{}) << "the stale row is searched";

    app_.ok("open_database", {{"path", path}});
    // The <b> tags inside the word leave no blank, while the paragraph end does: the row now reads
    // "wort am waldrand".
    EXPECT_EQ(match(Json{group({rule("wort am")})}), std::vector<std::string>{"GC2001"});
    EXPECT_EQ(match(Json{group({rule("amwald")})}), std::vector<std::string>{});

    // conn() still points to the connection from before the reopening, so the current one is
    // fetched from the state. This reference in turn must not be used after the next
    // open_database.
    auto& reopened = *app_.app().state().lock()->connection;
    // The mark is written to the index alone. Indexing the row again would replace it with text
    // from the caches table, so finding it after another opening proves that this did not happen.
    reopened.exec("UPDATE cache_desc_fts SET long_plain = ' stale ' WHERE rowid = " + std::to_string(id));
    app_.ok("open_database", {{"path", path}});
    EXPECT_EQ(match(Json{group({rule("stale")})}), std::vector<std::string>{"GC2001"}) << "indexed again only once";
}

// Without an open collection even an empty list of groups answers nothing, whereas with one it
// answers every cache.
TEST(DescriptionRulesWithoutCollection, AnswerIsEmpty) {
    sorvane::testing::TestApp app;
    EXPECT_EQ(app.ok("match_description_rules", {{"groups", Json{group({rule("waldrand")})}}}), Json::array());
    EXPECT_EQ(app.ok("match_description_rules", {{"groups", Json::array()}}), Json::array());
}

// Inside an FTS5 string a quote is written twice, and the whole is framed by quotes: a"b becomes
// "a""b". An empty text still gives the two framing quotes.
TEST(FtsString, DoublesQuotes) {
    EXPECT_EQ(fts::fts5_string("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(fts::fts5_string(""), "\"\"");
}

}  // namespace
