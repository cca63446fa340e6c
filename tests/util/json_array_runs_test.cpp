// A long answer reaches the page as runs of its array's elements; the runs
// parsed one by one and joined must be exactly the array, whatever its
// strings hold.
#include "util/json.h"
#include "util/json_array_runs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sorvane {
namespace {

// Holds the runs as strings of their own, so they can be used after the reader is gone. If the
// reader stops without marking a last run, complete stays false, and that is how a malformed text
// shows.
struct Read {
    std::vector<std::string> runs;
    bool complete = false;  // the last run was reached
};

// Reads until the last run or until next() gives nothing. After the last run it asks once more,
// since a reader that kept delivering would hand its caller elements twice or without end.
Read read_runs(std::string_view json, std::size_t run_bytes) {
    JsonArrayRuns reader(json, run_bytes);
    Read out;
    while (auto run = reader.next()) {
        out.runs.emplace_back(run->text);
        if (run->last) {
            out.complete = true;
            EXPECT_FALSE(reader.next().has_value()) << "a run after the last";
            break;
        }
    }
    return out;
}

// Puts brackets around each run and parses it alone, so a run must be a plain comma-separated list
// without outer brackets or a comma at either end. The runs "1,2" and "3" give [1,2,3]; an empty
// run becomes [] and adds nothing.
Json joined(const std::vector<std::string>& runs) {
    Json all = Json::array();
    for (const auto& run : runs)
        for (auto& element : parse_json_strict("[" + run + "]")) all.push_back(std::move(element));
    return all;
}

// Returns void because ASSERT_TRUE needs that; its failure leaves only this helper, and the
// calling loop goes on with the next text.
void expect_runs_rebuild(const std::string& json, std::size_t run_bytes) {
    const Read read = read_runs(json, run_bytes);
    ASSERT_TRUE(read.complete) << json;
    EXPECT_EQ(joined(read.runs), parse_json_strict(json)) << json << " in runs of " << run_bytes;
    // run_bytes is a lower bound for every run but the last, not a limit: a long element makes a
    // long run. Writing k + 1 < size() instead of k < size() - 1 avoids the unsigned wrap when
    // there are no runs.
    for (std::size_t k = 0; k + 1 < read.runs.size(); ++k) EXPECT_GE(read.runs[k].size(), run_bytes) << json;
}

TEST(JsonArrayRuns, RunsParsedAndJoinedAreTheArray) {
    const std::string texts[] = {
        R"([1,2,3,4,5,6])",
        R"(["a,b","c]d","e[f","g{h}","i\"j,k"])",             // brackets, commas and escaped quotes inside strings
        R"(["ends in a backslash\\","\\\"",",",  "\\\\"])",  // a backslash before the closing quote
        R"([[1,[2,3]],{"k":[4,{"l":"]"}]},[],{},null,true])",  // nested arrays and objects: only the top level cuts
        " [ 1 , \"x\" ,\n{ \"a\" : [ 1 , 2 ] } ] \n",       // white space around everything
        R"(["\u005d\u002c","\ud83c\udf32",-1.5e3,0])",       // escapes standing for ']' and ','
        R"([{"gcCode":"GC1","name":"Br\u00fccke, \"alt\" [2]","logs":[{"text":"}],{"}]},{"gcCode":"GC2"}])",
    };
    // The sizes go from 0 up to the length of the whole text, which no run without the brackets
    // can reach, so the last size must give a single run.
    for (const auto& json : texts)
        for (std::size_t run_bytes : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{17}, json.size()})
            expect_runs_rebuild(json, run_bytes);
}

TEST(JsonArrayRuns, CutsOnlyBetweenTopLevelElements) {
    // With a minimum of one byte every element fills a run, so the cut falls at each top-level
    // comma, and that comma belongs to neither run.
    const Read read = read_runs(R"([{"a":"x,y"},[1,2],"z"])", 1);
    EXPECT_EQ(read.runs, (std::vector<std::string>{R"({"a":"x,y"})", "[1,2]", R"("z")"}));
    const Read whole = read_runs(R"([1,2,3])", 100);
    EXPECT_EQ(whole.runs, std::vector<std::string>{"1,2,3"});
    EXPECT_TRUE(whole.complete);
    // An empty array still gives one run, an empty one, so a caller waiting for a run is not left
    // without any.
    const Read empty = read_runs("[]", 4);
    EXPECT_EQ(empty.runs, std::vector<std::string>{""});
}

// is_array tells only how the text begins: "[1,2" counts as an array although it is never closed.
// Whether the text is sound to its end shows only in the last flag, so runs that came earlier
// prove nothing until that flag is seen.
TEST(JsonArrayRuns, TextsThatAreNoArrayOrNotWellFormedGiveNoLastRun) {
    struct Case {
        const char* json;
        bool is_array;
    };
    const Case cases[] = {
        {R"({"a":[1,2]})", false}, {R"("[1,2]")", false}, {"", false}, {"   ", false}, {"17", false},
        {R"([1,2)", true},                // not closed
        {R"([1,"2])", true},              // a string not closed
        {R"([1,"2\"])", true},            // its closing quote escaped
        {R"([1,2] x)", true},             // something after the array
        {R"([1,2][3])", true},
    };
    for (const auto& c : cases) {
        JsonArrayRuns reader(c.json, 1);
        EXPECT_EQ(reader.is_array(), c.is_array) << c.json;
        // Gathers the flag over all runs, so a last run followed by others would be noticed too.
        bool last = false;
        while (auto run = reader.next()) last = last || run->last;
        EXPECT_FALSE(last) << c.json;
    }
}

TEST(JsonArrayRuns, RandomListsRebuildFromTheirRuns) {
    std::mt19937 rng(20261227);
    // Mostly characters that could mislead a scanner which loses track of strings and escapes. The
    // two-byte ü is one piece, so every mix stays well-formed UTF-8.
    const std::string pieces[] = {"a", "GC12", ",", "[", "]", "{", "}", "\"", "\\", "\\\"", ":", " ", "\xC3\xBC"};
    // Both bounds are inclusive, hence the - 1.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(0, 6);
    auto text = [&] {
        std::string s;
        for (int k = count(rng); k > 0; --k) s += pieces[pick(rng)];
        return s;
    };
    for (int round = 0; round < 100; ++round) {
        Json list = Json::array();
        // The count is drawn once, giving 0 to 30 entries in steps of five, so the empty list
        // occurs as well. Every third note is null, which puts a value that is no string between
        // the strings.
        for (int n = count(rng) * 5; n > 0; --n) {
            Json logs = Json::array();
            for (int l = count(rng); l > 0; --l) logs.push_back({{"text", text()}, {"id", l}});
            list.push_back({{"gcCode", text()}, {"name", text()}, {"logs", logs}, {"note", n % 3 ? Json(text()) : Json()}});
        }
        const std::string json = list.dump();
        for (std::size_t run_bytes : {std::size_t{1}, std::size_t{64}, std::size_t{300}}) expect_runs_rebuild(json, run_bytes);
    }
}

}  // namespace
}  // namespace sorvane
