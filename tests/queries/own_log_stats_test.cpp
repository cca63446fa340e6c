// Statistics of the user's own found logs, through the dispatch on small
// collections built with plain SQL.
#include "db/sqlite.h"
#include "core/app_state.h"
#include "testkit/testkit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane::queries::test {
namespace {

using sorvane::testing::TestApp;

// The type comes last and has a default, so most rows name just code, finder and text.
struct Log {
    std::string code;
    std::string finder;
    std::string text;
    std::string type = "Found it";
};

class OwnLogStatsTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so each starts with its own app and
    // an empty collection.
    void SetUp() override { t.ok("create_database", {{"name", "funde"}}); }
    // Needs an open collection, since the connection is dereferenced unchecked; it belongs to the
    // collection created last.
    db::Connection& conn() { return *t.app().state().lock()->connection; }

    // Found caches named after their codes, with these logs in this order.
    void add(const std::vector<Log>& logs, bool found = true) {
        int n = 0;
        for (const auto& l : logs) {
            // A code that occurs again keeps its first cache row, including the found flag, and
            // only gains another log. That is how GC5 below gets two logs.
            conn()
                .prepare("INSERT OR IGNORE INTO caches (gc_code, name, lat, lon, found) VALUES (?1, 'Name ' || ?1, 50, 8, ?2)")
                .bind(1, l.code)
                .bind(2, found)
                .run();
            // log_id_ keeps counting across calls while n restarts, so a later add for the same
            // code still gets a new id: "GC1-1-1", then "GC1-2-1".
            conn()
                .prepare("INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text) "
                         "VALUES (?1, ?2, '2024-01-02', ?3, ?4, ?5)")
                .bind(1, l.code + "-" + std::to_string(++log_id_) + "-" + std::to_string(++n))
                .bind(2, l.code)
                .bind(3, l.type)
                .bind(4, l.finder)
                .bind(5, l.text)
                .run();
        }
    }
    // A discarded argument leaves its key out altogether, while null is sent as null, so both
    // forms can be tested.
    Json stats(const Json& name, const Json& codes) {
        Json args = Json::object();
        if (!name.is_discarded()) args["cacherName"] = name;
        if (!codes.is_discarded()) args["gcCodes"] = codes;
        return t.ok("get_own_log_stats", args);
    }
    // Marks an argument as left out. JSON text cannot yield this kind as a valid value, so it
    // cannot be mistaken for a real argument.
    static Json absent() { return Json(Json::value_t::discarded); }

    TestApp t;
    int log_id_ = 0;
};

TEST_F(OwnLogStatsTest, AnswerHasItsKeysInOrder) {
    add({{"GC1", "Alice", "Schöner Weg, danke! TFTC"}});
    const Json r = stats("Alice", nullptr);
    std::vector<std::string> keys;
    for (const auto& [k, v] : r.items()) keys.push_back(k);
    // The expected order is not alphabetical, so the answer has to keep the order in which its
    // keys were inserted.
    EXPECT_THAT(keys, ::testing::ElementsAre("matchedFinder", "totalLogs", "totalWords", "totalChars", "avgWords",
                                             "medianWords", "longestLog", "shortestLog", "tftcCount", "tftcPct",
                                             "topWords"));
    std::vector<std::string> entry_keys;
    for (const auto& [k, v] : r["longestLog"].items()) entry_keys.push_back(k);
    EXPECT_THAT(entry_keys, ::testing::ElementsAre("gcCode", "cacheName", "logDate", "wordCount", "charCount", "snippet"));
    EXPECT_EQ(r["longestLog"]["cacheName"], "Name GC1");
    EXPECT_EQ(r["longestLog"]["logDate"], "2024-01-02");
}

TEST_F(OwnLogStatsTest, SelectionOfTheOwnLogs) {
    // Names match without regard to case and outer blanks. That gives Alice six logs: GC1, GC2,
    // GC3, GC7, GC8 and GC9. GC6 has a type that is no find, and the tab before GCC's type keeps
    // it from matching.
    add({{"GC1", "alice", "eins"},
         {"GC2", "ALICE ", "zwei"},
         {"GC3", "Alice", "drei"},
         {"GC4", "Bob", "vier"},
         {"GC5", "Bob", "fünf"},
         {"GC5", "Carol", "sechs"},  // two found logs: no single owner
         {"GC6", "Alice", "nie", "Didn't find it"},
         {"GC7", "Alice", "ja", " found IT "},
         {"GC8", "Alice", "ja", "Attended"},
         {"GC9", "Alice", "ja", "Webcam Photo Taken"},
         {"GCC", "Alice", "nein", "\tFound it"},  // only blanks are trimmed from the type
         {"GCB", "Bob", "noch einer"}});
    // Same finder and a counting log type, but the cache is not found; counting it would make the
    // six below seven.
    add({{"GCA", "Alice", "nicht gefunden"}}, false);
    struct Case {
        std::string name;
        Json cacher;
        Json codes;
        Json matched;
        int logs;
    };
    // With a name, that finder's logs count and the trimmed name is echoed, even if unknown.
    // Without one, each cache with exactly one found log counts, whoever wrote it: Alice's six
    // plus Bob's GC4 and GCB make 8, and matchedFinder is merely the most frequent name. An empty
    // code array selects nothing, while null or a missing key sets no limit. Codes are trimmed and
    // matched without case, so " gc1 " finds GC1.
    const std::vector<Case> cases{
        {"name with blanks", "  Alice ", absent(), "Alice", 6},
        {"name and code set", "Alice", Json::array({" gc1 ", "GC3", ""}), "Alice", 2},
        {"empty code set", "Alice", Json::array(), "Alice", 0},
        {"unknown name", " Zed ", nullptr, "Zed", 0},
        {"no name: caches with one found log", nullptr, nullptr, "Alice", 8},
        {"blank name counts as none", "  ", absent(), "Alice", 8},
        {"no name, Bob twice", "", Json::array({"GC4", "GC5", "GCB", "GC3"}), "Bob", 3},
        {"no name, Bob and Alice once", nullptr, Json::array({"GC4", "GC3"}), "Alice", 2},
        {"no name, Alice, Bob and alice", nullptr, Json::array({"GC4", "gc7", "GC1"}), "Alice", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json r = stats(c.cacher, c.codes);
        EXPECT_EQ(r["matchedFinder"], c.matched);
        EXPECT_EQ(r["totalLogs"], c.logs);
    }
}

// Codes that differ only in letter case are one cache for the selection, but
// only the logs of found caches count.
TEST_F(OwnLogStatsTest, CodesDifferingInCaseCountOnlyTheirFoundCaches) {
    struct Case {
        std::string name;
        bool upper_found, lower_found;
        int lower_logs;
        Json matched;
        int logs;
    };
    // GC1 has one log by Ann, gc1 has one or two by Bob. If both are found, the single cache they
    // form has two found logs and thus no owner, so nothing counts. If one is not found, its logs
    // do not disturb the other, however many they are.
    const std::vector<Case> cases{
        {"found and not found", true, false, 1, "Ann", 1},
        {"not found has two logs", true, false, 2, "Ann", 1},
        {"both found", true, true, 1, nullptr, 0},
        {"neither found", false, false, 1, nullptr, 0},
        {"only the other found", false, true, 1, "Bob", 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a collection of its own: the caches of the case before would otherwise
        // stay, and add ignores codes that exist.
        t.ok("create_database", {{"name", "faelle" + std::to_string(++n)}});
        // The found flag holds for a whole add call, so the two spellings are added separately.
        add({{"GC1", "Ann", "eins"}}, c.upper_found);
        std::vector<Log> lower;
        for (int i = 0; i < c.lower_logs; ++i) lower.push_back({"gc1", "Bob", "zwei"});
        add(lower, c.lower_found);
        const Json r = stats(nullptr, nullptr);
        EXPECT_EQ(r["matchedFinder"], c.matched);
        EXPECT_EQ(r["totalLogs"], c.logs);
        // With a name given, the rule of one found log per cache does not apply: in "both found"
        // Bob still gets his log although the call without a name gives 0.
        EXPECT_EQ(stats("Bob", nullptr)["totalLogs"], c.lower_found ? c.lower_logs : 0);
    }
}

// A log that is not counted is not read: an unreadable finder, name or text of
// a cache that is not found, or of a log of someone else, fails nothing.
TEST_F(OwnLogStatsTest, UnreadableTextsFailOnlyWhereTheyAreCounted) {
    add({{"GC1", "Ann", "eins"}, {"GC2", "Bob", "zwei"}});
    add({{"GC3", "Ann", "drei"}}, false);
    // SQLite stores a blob in a text column as it is, and reading it back as text then fails. This
    // makes single fields unreadable while the rest of the row stays good.
    conn().exec("UPDATE cache_logs SET finder = CAST('Ann' AS BLOB) WHERE gc_code = 'GC3'");
    conn().exec("UPDATE caches SET name = CAST('x' AS BLOB) WHERE gc_code = 'GC3'");
    conn().exec("UPDATE cache_logs SET text = CAST('x' AS BLOB) WHERE gc_code = 'GC2'");
    EXPECT_EQ(stats("Ann", nullptr)["totalLogs"], 1);
    // Bob's own text is needed for his statistics, so the same blob that did not matter for Ann
    // fails here.
    EXPECT_THAT(t.err("get_own_log_stats", {{"cacherName", "Bob"}}), ::testing::StartsWith("Zeilenfehler: "));
    // An unreadable finder of a found cache fails, whoever is asked for and whatever the code set.
    conn().exec("UPDATE caches SET found = 1, name = 'Drei' WHERE gc_code = 'GC3'");
    // The name of GC3 is text again, so the finder is its one unreadable field. The index counts
    // the columns of the query from 0.
    EXPECT_EQ(t.err("get_own_log_stats", {{"cacherName", "Ann"}, {"gcCodes", Json::array({"GC1"})}}),
              "Zeilenfehler: Invalid column type Blob at index: 2, name: finder");
}

TEST_F(OwnLogStatsTest, MostFrequentFinderWinsThenTheSmallestName) {
    add({{"GC1", "Bob", "a"}, {"GC2", "Bob", "b"}, {"GC3", "Alice", "c"}, {"GC4", " ", "d"}});
    // Bob has two logs, Alice one, and the blank finder of GC4 is no candidate.
    EXPECT_EQ(stats(nullptr, nullptr)["matchedFinder"], "Bob");
    // One log each: the tie goes to Alice, the smaller name.
    EXPECT_EQ(stats(nullptr, Json::array({"GC1", "GC3"}))["matchedFinder"], "Alice");
    // The single log has a blank finder, so there is no name to give.
    EXPECT_EQ(stats(nullptr, Json::array({"GC4"}))["matchedFinder"], nullptr);
}

TEST_F(OwnLogStatsTest, TextsAreCleanedCountedAndCut) {
    struct Case {
        std::string name;
        std::string text;
        std::string snippet;
        int words;
        int chars;
    };
    // The two blanks shrink to one, leaving 139 + 1 + 2 = 142 characters. The 140th is that blank,
    // and it is dropped before the ellipsis is added.
    const std::string long_text = std::string(139, 'x') + "  yz";
    // Tags and a lone > act as white space, runs of white space become one blank and the ends are
    // trimmed; words and characters are counted on that result. "a<b>c</b>d" becomes "a c d" with
    // 5 characters. Character references are not decoded, so "a&nbsp;b" is one word of 8. The
    // counts cover the whole text, the snippet at most 140 characters plus the ellipsis.
    const std::vector<Case> cases{
        {"a line break tag", "Hallo,<br>Welt", "Hallo, Welt", 2, 11},
        {"tags inside words", "a<b>c</b>d", "a c d", 3, 5},
        {"a lone >", "x > y", "x y", 2, 3},
        {"references stay", "a&nbsp;b", "a&nbsp;b", 1, 8},
        {"tags only", "<p></p>", "", 0, 0},
        {"Unicode white space", "\u00a0 eins\u2003zwei \n", "eins zwei", 2, 9},
        {"141 characters", std::string(141, 'a'), std::string(140, 'a') + "\u2026", 1, 141},
        {"140 characters", std::string(140, 'b'), std::string(140, 'b'), 1, 140},
        {"cut before trailing blanks", long_text, std::string(139, 'x') + "\u2026", 2, 142},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A code of its own for each case makes its log the only one selected, and so the longest.
        const std::string code = "GCT" + std::to_string(++n);
        add({{code, "Alice", c.text}});
        const Json r = stats("Alice", Json::array({code}));
        EXPECT_EQ(r["longestLog"]["snippet"], c.snippet);
        EXPECT_EQ(r["longestLog"]["wordCount"], c.words);
        EXPECT_EQ(r["longestLog"]["charCount"], c.chars);
    }
    std::string umlauts;
    for (int i = 0; i < 141; ++i) umlauts += "ü";
    add({{"GCU", "Alice", umlauts}});
    const Json r = stats("Alice", Json::array({"GCU"}));
    EXPECT_EQ(r["longestLog"]["charCount"], 141);
    // Each ü takes two bytes in UTF-8, so 280 bytes are 140 characters. Counting bytes would give
    // 282 and cut after 70 letters.
    EXPECT_EQ(r["longestLog"]["snippet"], umlauts.substr(0, 280) + "\u2026");
}

TEST_F(OwnLogStatsTest, MedianAverageAndLongestAndShortest) {
    const auto words = [](int n) {
        std::string s;
        // The blank after the last w is trimmed and adds no word.
        for (int i = 0; i < n; ++i) s += "w ";
        return s;
    };
    add({{"GC1", "A", words(3)}, {"GC2", "A", words(5)}, {"GC3", "A", words(10)}, {"GC4", "A", words(12)}});
    Json r = stats("A", nullptr);
    // With an even number of logs the median is the mean of the middle two, (5 + 10) / 2. The
    // average is 30 / 4, which is the same here.
    EXPECT_EQ(r["medianWords"], 7.5);
    EXPECT_EQ(r["avgWords"], 7.5);
    EXPECT_EQ(r["longestLog"]["gcCode"], "GC4");
    EXPECT_EQ(r["shortestLog"]["gcCode"], "GC1");
    r = stats("A", Json::array({"GC1", "GC2", "GC3"}));
    // With 3, 5 and 10 words the middle one is taken.
    EXPECT_EQ(r["medianWords"], 5.0);
    // Full ties: the first log met stays.
    add({{"GC5", "B", "gleich lang"}, {"GC6", "B", "gleich lang"}});
    r = stats("B", nullptr);
    EXPECT_EQ(r["longestLog"]["gcCode"], "GC5");
    EXPECT_EQ(r["shortestLog"]["gcCode"], "GC5");
}

TEST_F(OwnLogStatsTest, ThanksPhrasesAndTopWords) {
    add({{"GC1", "A", "TFTC! Danke!! danke DANKE Über 12345 GC1 Wald"},
         {"GC2", "A", "#tftc2024 und thanks for the cache, tftc. Wald wald"},
         {"GC3", "A", "Nichts gesagt. Zebra Apfel"}});
    const Json r = stats("A", nullptr);
    // Logs are counted, not phrases: the second log has two and counts once, the third has none.
    EXPECT_EQ(r["tftcCount"], 2);
    EXPECT_DOUBLE_EQ(r["tftcPct"].get<double>(), 200.0 / 3.0);
    // Words are lowercased and lose non-letters at their ends, so "#tftc2024" counts as tftc and
    // "12345" leaves nothing. Equal counts are ordered by name. The words über, cache and nichts
    // are missing although they are long enough, as the four-letter words of the next test show.
    EXPECT_EQ(r["topWords"], Json::parse(R"([{"word":"danke","count":3},{"word":"tftc","count":3},
        {"word":"wald","count":3},{"word":"apfel","count":1},{"word":"gesagt","count":1},
        {"word":"thanks","count":1},{"word":"zebra","count":1}])"));
}

TEST_F(OwnLogStatsTest, TopWordsAreCutAtTwelve) {
    std::string text;
    // Sixteen different words, aaaa to pppp, each occur once, so the name alone orders them and
    // the cut after twelve ends at llll.
    for (char c = 'a'; c <= 'p'; ++c) text += std::string(4, c) + " ";
    add({{"GC1", "A", text}});
    const Json r = stats("A", nullptr);
    ASSERT_EQ(r["topWords"].size(), 12u);
    EXPECT_EQ(r["topWords"][0]["word"], "aaaa");
    EXPECT_EQ(r["topWords"][11]["word"], "llll");
}

TEST_F(OwnLogStatsTest, EmptyResultAndFailures) {
    // Without logs the averages and the percentage are 0.0 instead of a division by zero, and the
    // two log entries are null.
    EXPECT_EQ(stats(" Alice ", absent()), Json::parse(R"({"matchedFinder":"Alice","totalLogs":0,"totalWords":0,
        "totalChars":0,"avgWords":0.0,"medianWords":0.0,"longestLog":null,"shortestLog":null,"tftcCount":0,
        "tftcPct":0.0,"topWords":[]})"));
    add({{"GC1", "A", "text"}});
    conn().exec("UPDATE cache_logs SET text = CAST('text' AS BLOB)");
    // A row that cannot be read and a query that cannot run have different messages; the dropped
    // table below gives the second.
    EXPECT_THAT(t.err("get_own_log_stats", {{"cacherName", "A"}}), ::testing::StartsWith("Zeilenfehler: "));
    conn().exec("DROP TABLE cache_logs");
    EXPECT_THAT(t.err("get_own_log_stats", {{"cacherName", "A"}}),
                ::testing::StartsWith("Log-Statistik konnte nicht abgefragt werden: "));
    // The table is already gone, yet the argument error comes, so arguments are checked before the
    // query.
    EXPECT_THAT(t.err("get_own_log_stats", {{"gcCodes", "GC1"}}),
                ::testing::StartsWith("invalid args `gcCodes` for command `get_own_log_stats`: invalid type"));
}

TEST(OwnLogStatsWithoutCollectionTest, AnswersTheEmptyResult) {
    TestApp fresh;
    // Without any collection the command still succeeds, and the name is trimmed as usual.
    EXPECT_EQ(fresh.ok("get_own_log_stats", {{"cacherName", " Bob "}, {"gcCodes", nullptr}})["matchedFinder"], "Bob");
    EXPECT_EQ(fresh.ok("get_own_log_stats")["matchedFinder"], nullptr);
}

}  // namespace
}  // namespace sorvane::queries::test
