// Host functions registered beside the standard packages under the same names: an exact type match of
// either side is taken before a form with an `Any` parameter, and a host form with exactly the library's
// parameter types replaces the library's.
#include "rhai/rhai.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using rhai::Engine;
using rhai::NativeCall;
using rhai::ParamType;
using rhai::Value;
using Args = std::span<Value>;

// The host functions capture `this` and record their calls in `logged` and `slept_ms`, so a test
// can tell which side answered. GoogleTest builds a new fixture for each test, so both lists start
// empty.
struct HostFunctions : ::testing::Test {
    Engine engine;
    std::vector<std::string> logged;
    std::vector<int64_t> slept_ms;

    HostFunctions() {
        engine.register_fn("log", {ParamType::Any}, [this](NativeCall&, Args a) {
            logged.push_back(rhai::to_display(a[0]));
            return Value();
        });
        // Bools give 1 or 0 and everything else -99, a marker that shows the host form ran:
        // `to_int("3")` gives -99, while `to_int(7)` stays 7 through the library.
        engine.register_fn("to_int", {ParamType::Any}, [](NativeCall&, Args a) {
            return Value::from_int(a[0].is_bool() ? (a[0].as_bool() ? 1 : 0) : -99);
        });
        engine.register_fn("to_float", {ParamType::Any}, [](NativeCall&, Args) { return Value::from_float(-1.0); });
        engine.register_fn("sleep", {ParamType::Int}, [this](NativeCall&, Args a) {
            slept_ms.push_back(a[0].as_int());
            return Value();
        });
        // Adds 1000 per decimal instead of rounding, so `round(2.5, 1)` gives 1002.5, which no
        // real rounding would.
        engine.register_fn("round", {ParamType::Float, ParamType::Int}, [](NativeCall&, Args a) {
            return Value::from_float(a[0].as_float() + static_cast<double>(a[1].as_int()) * 1000);
        });
    }

    // Puts the type name before the debug form, so an int 2 ("i64 2") and a float 2.0 ("f64 2.0")
    // can't be confused; unit reads "() ()". Errors return first, before the value is touched.
    std::string run(const std::string& script) {
        auto r = engine.eval(script);
        if (!r.ok()) return "ERR " + r.error().text();
        return std::string(r.value().type_name()) + " " + rhai::to_debug(r.value());
    }
};

TEST_F(HostFunctions, LogOfFloatsIsTheLibraryLogarithmAndWritesNothing) {
    EXPECT_EQ(run("log(100.0)"), "f64 2.0");
    EXPECT_EQ(run("log(8.0, 2.0)"), "f64 3.0");
    EXPECT_TRUE(logged.empty());
}

TEST_F(HostFunctions, LogOfOtherValuesReachesTheHost) {
    // The closing semicolon makes the script's result unit. Unit itself is logged as an empty
    // string, its display form.
    EXPECT_EQ(run(R"(log(10); log("x"); log(()); log([1]);)"), "() ()");
    EXPECT_EQ(logged, (std::vector<std::string>{"10", "x", "", "[1]"}));
}

TEST_F(HostFunctions, ToIntOfNumbersAndCharsIsTheLibraryConversion) {
    struct Case {
        const char* script;
        const char* expected;
    };
    // The last two rows exceed the i64 range (about 9.22e18) and must fail with the library's
    // error; a fall back to the host form would give -99.
    const Case cases[] = {
        {"to_int(2.5)", "i64 2"},
        {"to_int(-2.5)", "i64 -2"},
        {"to_int(7)", "i64 7"},
        {"to_int('A')", "i64 65"},
        {"to_int(true)", "i64 1"},
        {R"(to_int("3"))", "i64 -99"},
        {"to_int(())", "i64 -99"},
        {"to_float(5)", "f64 5.0"},
        {"to_float(true)", "f64 -1.0"},
        {"to_int(1e20)", "ERR Integer overflow: to_int(100000000000000000000) (line 1, position 1)"},
        {"to_int(-1e19)", "ERR Integer overflow: to_int(-10000000000000000000) (line 1, position 1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.script), c.expected) << c.script;
}

TEST_F(HostFunctions, ToIntOfASharedValueIsConvertedLikeTheValueItHolds) {
    // Capturing `x` in the closure makes it a shared value. The float inside must still pick the
    // library form, giving 2 and not -99.
    EXPECT_EQ(run("let x = 2.9; let f = || x; to_int(x)"), "i64 2");
}

TEST_F(HostFunctions, SleepWithAnIntIsTheHostsAndWithAFloatTheLibrarys) {
    EXPECT_EQ(run("sleep(5)"), "() ()");
    EXPECT_EQ(slept_ms, std::vector<int64_t>{5});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run("sleep(0.05)"), "() ()");
    // The bound is a little under the 50 ms asked for, to allow for timer tolerance. The count
    // below stays at 1 because the float call never reaches the host.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_EQ(slept_ms.size(), 1u);
}

TEST_F(HostFunctions, RoundWithDecimalsIsTheHostsAndWithoutTheLibrarys) {
    EXPECT_EQ(run("round(2.5)"), "f64 3.0");
    EXPECT_EQ(run("2.5.round"), "f64 3.0");
    EXPECT_EQ(run("round(2.5, 1)"), "f64 1002.5");
}

TEST_F(HostFunctions, MethodStyleCallsChooseTheSameForms) {
    // The receiver counts as the first argument, so the float picks the library's `log` and
    // nothing is logged.
    EXPECT_EQ(run("(100.0).log()"), "f64 2.0");
    EXPECT_EQ(run("let x = 3.7; x.to_int()"), "i64 3");
    EXPECT_TRUE(logged.empty());
}

}  // namespace
