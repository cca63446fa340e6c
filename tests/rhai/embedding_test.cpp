// The embedding interface as the macro engine uses it: limits, callbacks, native functions with typed
// forms, errors with positions, cancellation.
#include "rhai/rhai.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rhai::Engine;
using rhai::NativeCall;
using rhai::ParamType;
using rhai::Value;
using Args = std::span<Value>;

// Filled by the callbacks of the fixture: printed texts as they are, debug texts as "line:column
// text".
struct Output {
    std::vector<std::string> prints;
    std::vector<std::string> debugs;
};

// An engine set up as the program sets it up, with its print and debug output captured.
struct Fixture : ::testing::Test {
    Engine engine;
    Output out;
    // The callbacks write to out through this, so a test needs no wiring of its own. The limit of
    // 32 call levels is the one CallLevelLimit counts against.
    Fixture() {
        engine.limits().max_operations = 5'000'000;
        engine.limits().max_call_levels = 32;
        engine.on_print([this](std::string_view t) { out.prints.emplace_back(t); });
        engine.on_debug([this](std::string_view t, std::string_view, rhai::Position p) {
            out.debugs.push_back(std::to_string(p.line) + ":" + std::to_string(p.column) + " " + std::string(t));
        });
    }
    // Expects success and gives the value. EXPECT is used because ASSERT needs a function that
    // returns void; the error text is evaluated only if the expectation fails.
    Value run(const std::string& script) {
        auto r = engine.eval(script);
        EXPECT_TRUE(r.ok()) << r.error().text();
        return r.value();
    }
    // The counterpart of run for scripts that must fail; it hands over the error for closer
    // checks.
    rhai::Error fail(const std::string& script) {
        auto r = engine.eval(script);
        EXPECT_FALSE(r.ok());
        return r.error();
    }
};

TEST_F(Fixture, ResultValuesComeBackTyped) {
    EXPECT_EQ(run("40 + 2").as_int(), 42);
    EXPECT_EQ(run("\"a\" + 1").as_string(), "a1");
    Value m = run("#{b: 1, a: [true]}");
    ASSERT_TRUE(m.is_map());
    // The debug form sorts the keys, so a comes first although b was written first.
    EXPECT_EQ(rhai::to_debug(m), "#{\"a\": [true], \"b\": 1}");
    EXPECT_TRUE(run("").is_unit());
    EXPECT_TRUE(run("// only a comment").is_unit());
}

TEST_F(Fixture, EveryEvalStartsWithAnEmptyScope) {
    run("let x = 1;");
    EXPECT_EQ(fail("x").text(), "Variable not found: x (line 1, position 1)");
}

TEST_F(Fixture, PrintAndDebugGoToTheCallbacks) {
    run("print(\"one\");\n  debug(\"two\");\nprint(\"a\\nb\");");
    EXPECT_EQ(out.prints, (std::vector<std::string>{"one", "a\nb"}));
    // debug passes the quoted form with the position of its call, whereas print passes the bare
    // text with a real line break.
    EXPECT_EQ(out.debugs, (std::vector<std::string>{"2:3 \"two\""}));
}

TEST_F(Fixture, SyntaxErrorsCarryTheirPosition) {
    rhai::Error e = fail("let a = 1;\nlet b = ;\n");
    EXPECT_EQ(e.kind, rhai::ErrorKind::Parsing);
    EXPECT_EQ(e.message, "Syntax error: Unexpected ';'");
    EXPECT_EQ(e.line(), 2);
    // Lines and columns count from 1; the semicolon is the ninth character of its line.
    EXPECT_EQ(e.position.column, 9);
    EXPECT_EQ(e.text(), "Syntax error: Unexpected ';' (line 2, position 9)");
    // check_syntax gives an error if there is one and nothing for a good script.
    ASSERT_TRUE(engine.check_syntax("let b = ;").has_value());
    EXPECT_FALSE(engine.check_syntax("let b = 1;").has_value());
}

TEST_F(Fixture, CompileOnceRunTwiceEachInAFreshScope) {
    rhai::Script s = engine.compile("let n = 1; print(`n=${n}`); n");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(engine.run(s).value().as_int(), 1);
    EXPECT_EQ(engine.run(s).value().as_int(), 1);
    EXPECT_EQ(out.prints, (std::vector<std::string>{"n=1", "n=1"}));
    rhai::Script bad = engine.compile("let = 1;");
    EXPECT_FALSE(bad.ok());
    // Compiling a bad script does not throw. The script keeps its error, and running it gives that
    // error back.
    EXPECT_EQ(engine.run(bad).error().text(), "Syntax error: Expecting name of a variable (line 1, position 5)");
}

TEST_F(Fixture, CrLfLineEndsCountAsOneLine) {
    rhai::Error e = fail("let a = 1;\r\nlet b = 2;\r\nzz");
    EXPECT_EQ(e.text(), "Variable not found: zz (line 3, position 1)");
}

TEST_F(Fixture, NativeFormsAreChosenByCountAndExactTypeBeforeAny) {
    std::vector<std::string> calls;
    engine.register_fn("log", {ParamType::Float}, [&](NativeCall&, Args a) {
        calls.push_back("math");
        return Value::from_float(a[0].as_float());
    });
    engine.register_fn("log", {ParamType::Any}, [&](NativeCall&, Args a) {
        calls.push_back("host " + rhai::to_display(a[0]));
        return Value();
    });
    engine.register_fn("alert", {ParamType::String}, [&](NativeCall&, Args a) {
        calls.push_back("alert1 " + std::string(a[0].as_string()));
        return Value();
    });
    engine.register_fn("alert", {ParamType::String, ParamType::String}, [&](NativeCall&, Args a) {
        calls.push_back("alert2 " + std::string(a[0].as_string()) + "/" + std::string(a[1].as_string()));
        return Value();
    });
    // The Int 10 goes to the Any form, because it is not converted to fit the Float one. The unit
    // value displays as an empty text, hence "host " with nothing after it. The two alert forms
    // differ by their number of arguments.
    run("log(100.0); log(\"x\"); log(10); log(()); alert(\"m\"); alert(\"t\", \"m\");");
    EXPECT_EQ(calls, (std::vector<std::string>{"math", "host x", "host 10", "host ", "alert1 m", "alert2 t/m"}));
}

TEST_F(Fixture, HostFormsReplaceLibraryFormsOfTheSameTypes) {
    engine.register_fn("to_string", {ParamType::Any}, [](NativeCall&, Args) { return Value::from_string("host"); });
    // An Any form of the host already beats the library's own form for an Int.
    EXPECT_EQ(run("to_string(5)").as_string(), "host");
    engine.register_fn("to_string", {ParamType::Int}, [](NativeCall&, Args) { return Value::from_string("int"); });
    // Once an Int form exists it wins for 5, while 1.5 still falls to the Any form.
    EXPECT_EQ(run("to_string(5) + to_string(1.5)").as_string(), "inthost");
}

TEST_F(Fixture, TypedParametersDoNotConvert) {
    engine.register_fn("distance_km", {ParamType::Float, ParamType::Float, ParamType::Float, ParamType::Float},
                       [](NativeCall&, Args) { return Value::from_float(1.0); });
    // The message lists the argument types of the call, not those of the registered form.
    EXPECT_EQ(fail("distance_km(1, 2, 3, 4)").text(),
              "Function not found: distance_km (i64, i64, i64, i64) (line 1, position 1)");
    EXPECT_DOUBLE_EQ(run("distance_km(1.0, 2.0, 3.0, 4.0)").as_float(), 1.0);
}

TEST_F(Fixture, NativeErrorsBecomeRuntimeErrorsAtTheCall) {
    engine.register_fn("set_name", {ParamType::String, ParamType::String}, [](NativeCall&, Args) -> Value {
        throw rhai::ScriptError("set_name(): Cache-Name darf nicht leer sein.");
    });
    rhai::Error e = fail("let a = 1;\n  set_name(\"GC1\", \"\")");
    // The prefix and the position are added when the error leaves the script; the position is
    // where the call begins, after two blanks.
    EXPECT_EQ(e.text(), "Runtime error: set_name(): Cache-Name darf nicht leer sein. (line 2, position 3)");
    EXPECT_EQ(e.line(), 2);
    // catch gets the message itself
    EXPECT_EQ(run("let m = (); try { set_name(\"a\", \"\"); } catch (e) { m = e; } m").as_string(),
              "set_name(): Cache-Name darf nicht leer sein.");
}

TEST_F(Fixture, OtherHostExceptionsEndOnlyTheScript) {
    // An ordinary C++ exception ends the script with its what() text instead of passing through
    // eval to the host.
    engine.register_fn("broken", {}, [](NativeCall&, Args) -> Value { throw std::out_of_range("index 7"); });
    EXPECT_EQ(fail("broken()").text(), "Runtime error: index 7 (line 1, position 1)");
}

TEST_F(Fixture, ErrorsInsideScriptFunctionsNameTheFunction) {
    engine.register_fn("boom", {}, [](NativeCall&, Args) -> Value { throw rhai::ScriptError("kaputt"); });
    rhai::Error e = fail("fn f() {\n  boom()\n}\nf()");
    // The text names both places, first where the error arose and then where f was called. line()
    // gives the outer one, 4.
    EXPECT_EQ(e.text(), "Runtime error: kaputt (line 2, position 3)\nin call to function 'f' (line 4, position 1)");
    EXPECT_EQ(e.line(), 4);
}

TEST_F(Fixture, MutatingMethodsWriteBackAndRefuseConstants) {
    // The option set to true marks the function as one that changes its first argument. The engine
    // then writes the changed array back and refuses a constant there.
    engine.register_fn(
        "push", {ParamType::Array, ParamType::Any},
        [](NativeCall&, Args a) {
            a[0].array_mut().push_back(a[1]);
            return Value();
        },
        rhai::FnOptions{true});
    // Assigning an array copies it, so the push to b leaves a with two elements.
    EXPECT_EQ(rhai::to_debug(run("let a = [1]; a.push(2); let b = a; b.push(3); [a, b]")), "[[1, 2], [1, 2, 3]]");
    // The write-back also works through a property, so the array inside m changes.
    EXPECT_EQ(rhai::to_debug(run("let m = #{x: []}; m.x.push(1); m")), "#{\"x\": [1]}");
    EXPECT_EQ(fail("const A = [1];\nA.push(2);").text(),
              "Non-pure method 'push' cannot be called on constant (line 2, position 3)");
}

TEST_F(Fixture, NativesCanCallBackIntoTheScript) {
    engine.register_fn("apply_twice", {ParamType::FnPtr, ParamType::Any}, [](NativeCall& c, Args a) {
        // The result of the first call feeds the second: with k = 3, 2 becomes 6 and then 18. The
        // closure sees the script's own k, and a pointer to a named function works the same way.
        Value once = c.call_fn(a[0], {a[1]});
        return c.call_fn(a[0], {once});
    });
    EXPECT_EQ(run("let k = 3; apply_twice(|x| x * k, 2)").as_int(), 18);
    EXPECT_EQ(run("fn inc(x) { x + 1 } apply_twice(Fn(\"inc\"), 1)").as_int(), 3);
    rhai::Error e = fail("apply_twice(|x| x / 0, 1)");
    // An error within the closure passes through the native function and gains a line for the
    // closure call.
    EXPECT_EQ(e.text(), "Division by zero: 1 / 0\nin closure call (line 1, position 1)");
}

TEST_F(Fixture, GettersAndSettersForNonMapValues) {
    engine.register_getter("double", ParamType::Int, [](NativeCall&, Args a) { return Value::from_int(a[0].as_int() * 2); });
    EXPECT_EQ(run("let n = 21; n.double").as_int(), 42);
}

TEST_F(Fixture, OperatorsForPairsWithoutABuiltInOne) {
    engine.register_fn("+", {ParamType::Array, ParamType::Int}, [](NativeCall&, Args a) {
        // Works on a copy and returns it, so the operator does not change its left operand.
        Value r = a[0];
        r.array_mut().push_back(a[1]);
        return r;
    });
    EXPECT_EQ(rhai::to_debug(run("[1] + 2")), "[1, 2]");
    // built-in pairs still use the built-in operator
    EXPECT_EQ(run("1 + 2").as_int(), 3);
}

TEST_F(Fixture, OperationLimitStopsEndlessLoops) {
    rhai::Error e = fail("let i = 0;\nloop { i += 1; }");
    EXPECT_EQ(e.kind, rhai::ErrorKind::TooManyOperations);
    EXPECT_EQ(e.message, "Too many operations");
    EXPECT_EQ(e.line(), 2);
    engine.limits().max_operations = 0;  // unlimited
    EXPECT_EQ(run("let i = 0; while i < 400000 { i += 1; } i").as_int(), 400000);
}

TEST_F(Fixture, CallLevelLimit) {
    // Counting from 31 down to 0 takes 32 nested calls, exactly the limit. Starting at 32 needs
    // one more and fails, with the position of the outermost call.
    EXPECT_EQ(run("fn down(n) { if n == 0 { 0 } else { down(n - 1) } } down(31)").as_int(), 0);
    rhai::Error e = fail("fn down(n) { if n == 0 { 0 } else { down(n - 1) } }\ndown(32)");
    EXPECT_EQ(e.text(), "Stack overflow (line 2, position 1)");
}

TEST_F(Fixture, SizeLimitsAreSettable) {
    engine.limits().max_array_size = 2;
    // The third element would exceed the limit of 2; position 19 is the += operator.
    EXPECT_EQ(fail("let a = [1, 2]; a += 3;").text(), "Size of array/BLOB too large (line 1, position 19)");
}

TEST_F(Fixture, CancelFlagTerminatesTheRun) {
    std::atomic<bool> cancel{false};
    // The engine gets a pointer to the flag, so the flag must outlive the scripts that run.
    engine.set_cancel_flag(&cancel);
    // Without an operation limit, only the flag can end the loop.
    engine.limits().max_operations = 0;
    int polls = 0;
    engine.register_fn("poll", {}, [&](NativeCall&, Args) {
        // The script's own 100th call sets the flag, so the test needs no second thread or timing.
        if (++polls == 100) cancel = true;
        return Value();
    });
    rhai::Error e = fail("loop { poll(); }");
    EXPECT_EQ(e.kind, rhai::ErrorKind::Terminated);
    EXPECT_EQ(e.message, "Script terminated");
    // not catchable either
    cancel = false;
    // The counter must restart along with the flag: the check is for exactly 100, so a counter
    // already past it would never set the flag again and the loop would not end.
    polls = 0;
    EXPECT_EQ(fail("try { loop { poll(); } } catch { }").kind, rhai::ErrorKind::Terminated);
}

TEST_F(Fixture, HostValuesRoundTrip) {
    engine.register_fn("caches", {}, [](NativeCall&, Args) {
        rhai::Map m;
        m["code"] = Value::from_string("GC12345");
        m["found"] = Value::from_bool(true);
        return Value::from_array({Value::from_map(std::move(m))});
    });
    // A native function can return nested values, and the script reads them by index and property
    // like its own. The Bool joins the text as "true".
    EXPECT_EQ(run("let c = caches(); c[0].code + \" \" + c[0].found").as_string(), "GC12345 true");
}

TEST_F(Fixture, CoreOnlyEngineStillRunsScripts) {
    // An engine without the full library still knows len for texts and arrays: 3 + 2 = 5.
    Engine core{Engine::CoreOnly{}};
    auto r = core.eval("let s = \"abc\"; s.len() + [1, 2].len()");
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r.value().as_int(), 5);
}

}  // namespace
