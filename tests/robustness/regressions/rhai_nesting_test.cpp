// Closures nested in closures crashed the Rhai parser (found by fuzz_rhai_parse):
// each closure body counts its expression depth afresh, so `|| || || … 1`
// recursed without bound until the stack ran out. Their nesting is now
// bounded by max_expr_depth.
#include "rhai/rhai.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string nested_closures(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "|| ";
    return text + "1";
}

TEST(RhaiNestingRegression, DeeplyNestedClosuresAreASyntaxError) {
    rhai::Engine engine;
    for (const std::string& script : {nested_closures(200000), std::string("let f = ") + nested_closures(65) + ";"}) {
        const auto error = engine.check_syntax(script);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message.rfind("Syntax error: Expression exceeds maximum complexity", 0), 0u) << error->text();
    }
    const rhai::EvalResult r = engine.eval(nested_closures(200000));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, rhai::ErrorKind::Parsing);
}

TEST(RhaiNestingRegression, ModeratelyNestedClosuresStillRun) {
    rhai::Engine engine;
    const rhai::EvalResult r = engine.eval("let f = || || || 7; f.call().call().call()");
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(rhai::to_display(r.value()), "7");
}

TEST(RhaiNestingRegression, FuzzerInputIsRefused) {
    std::ifstream in(sorvane::testing::source_path("tests/robustness/regressions/rhai_nested_closures.rhai"),
                     std::ios::binary);
    const std::string script(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(script.empty());
    rhai::Engine engine;
    EXPECT_TRUE(engine.check_syntax(script).has_value());
}

}  // namespace
