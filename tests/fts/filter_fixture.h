#pragma once
// A small collection for the filter tests: ten caches with short, long, empty
// and missing descriptions and a handful of logs, written with plain SQL into
// a freshly initialised collection that is the active one of a TestApp.
#include "db/sqlite.h"
#include "util/json.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sorvane::testing {

class CollectionTest : public ::testing::Test {
protected:
    CollectionTest();

    // The active collection's connection (the tests call no command meanwhile).
    db::Connection& conn() { return *connection_; }

    int64_t insert_cache(const std::string& code, const std::optional<std::string>& short_description,
                         const std::optional<std::string>& long_description);
    void insert_log(const std::string& code, const std::string& type, const std::string& finder,
                    const std::string& text);
    int64_t pending_count();

    TestApp app_;

private:
    db::Connection* connection_ = nullptr;
    int log_number_ = 0;
};

// The ten caches GC1001 ... GC1010 and their logs.
class FilterFixture : public CollectionTest {
protected:
    FilterFixture();
};

// One group of rules as the interface sends it.
Json rule_group(Json rules, const std::string& combinator = "and");

// Rule groups and the codes a matcher should answer for them.
struct MatchCase {
    std::string name;
    Json groups;
    std::vector<std::string> expected;
};

// Calls `command` with each case's groups and compares the answer.
void expect_matches(TestApp& app, const std::string& command, const std::vector<MatchCase>& cases);

// The answer of a matcher as a list of codes.
std::vector<std::string> codes_of(const Json& answer);

// "GC1001" ... from the numbers 1 ... 10.
std::vector<std::string> fixture_codes(std::initializer_list<int> numbers);

}  // namespace sorvane::testing
