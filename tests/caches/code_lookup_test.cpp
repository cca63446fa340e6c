// The store's ways of finding a caller's code, side by side on one collection.
#include "cache_fixture.h"
#include "db/caches/code_lookup.h"

#include <optional>
#include <string>

namespace sorvane::caches::test {
namespace {

class CodeLookupTest : public CacheStoreTest {
protected:
    void SetUp() override {
        CacheStoreTest::SetUp();
        for (const char* code : {"GC1", "gc2", "Gc3", "gC3", "GC4", "gc4"}) add_cache(code);
    }
};

TEST_F(CodeLookupTest, EachCallersRuleByName) {
    using Code = std::optional<std::string>;
    const Code none;
    const struct {
        const char* sent;
        Code exact, unique_case_blind, script, first_case_blind;
        bool ambiguous;
    } rows[] = {
        {"GC1", "GC1", "GC1", "GC1", "GC1", false},
        {"gc1", none, "GC1", "GC1", "GC1", false},
        {" gc1 ", none, none, "GC1", none, false},   // only a script's code is trimmed
        {"GC2", none, "gc2", "gc2", "gc2", false},
        {"gc3", none, none, "Gc3", "Gc3", true},     // two case variants: the note refuses, a script takes the first
        {"gC3", "gC3", "gC3", "gC3", "Gc3", false},  // an exact match always wins, except for the page's take-over
        {"gc4", "gc4", "gc4", "gc4", "GC4", false},
        {"Gc4", none, none, "GC4", "GC4", true},     // a script tries the upper-cased code before case-blind rows
        {"", none, none, none, none, false},
        {"GC9", none, none, none, none, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sent);
        EXPECT_EQ(find_code_exact(conn(), row.sent), row.exact);
        const CaseBlindMatch match = find_code_exact_else_unique_case_blind(conn(), row.sent);
        EXPECT_EQ(match.code, row.unique_case_blind);
        EXPECT_EQ(match.ambiguous, row.ambiguous);
        EXPECT_EQ(find_code_as_script_gives_it(code_query(conn()), row.sent), row.script);
        EXPECT_EQ(find_code_first_case_blind(conn(), row.sent), row.first_case_blind);
    }
}

}  // namespace
}  // namespace sorvane::caches::test
