// eval_in_tab with the web view faked: the answer reaches its own call only,
// errors and the time limit, late answers dropped, the table emptied.
#include "browser/script_eval.h"
#include "browser/browser_state.h"
#include "fake_tab_views.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace sorvane::testing {
namespace {

using browser::ScriptAnswer;

// Plays the web view from the test thread: start sends a call from a thread of its own, calls
// collects what reached the fake views, and the test answers through done. The two tabs opened
// here are the ones the tests address as gc-browser-tab-1 and gc-browser-tab-2.
struct ScriptEvalTest : ::testing::Test {
    ScriptEvalTest() {
        t.app().subsystem<BrowserState>().attach_views(&views);
        t.ok("gc_browser_new_tab", {{"url", "https://example.org/a"}});
        t.ok("gc_browser_new_tab", {{"url", "https://example.org/b"}});
    }
    // Takes the pointer to views back before any member goes: members are destroyed in reverse
    // order of declaration, so views is gone before the app in t is.
    ~ScriptEvalTest() override { t.app().subsystem<BrowserState>().attach_views(nullptr); }

    // eval_in_tab blocks until an answer or the time limit, so it gets its own thread. The lambda
    // copies label and script, because the caller's temporaries may end before the thread does.
    std::future<Json> start(const std::string& label, const std::string& script, int64_t timeout = 2000) {
        return std::async(std::launch::async, [=, this] { return browser::eval_in_tab(t.app(), label, script, timeout); });
    }
    // The calls that wait, once `n` of them are there.
    std::vector<FakeTabViews::Call> calls(std::size_t n) {
        std::vector<FakeTabViews::Call> out;
        // Gives up after 400 rounds of 5 ms, about two seconds, and then returns fewer than n
        // calls; the tests notice by the size or by at(0) throwing.
        for (int i = 0; i < 400 && out.size() < n; ++i) {
            for (auto& c : views.take_calls()) out.push_back(std::move(c));
            if (out.size() < n) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return out;
    }
    std::size_t pending() {
        auto& table = t.app().subsystem<BrowserState>().pending_results();
        // Waiting calls use the table from their own threads, so its size is read under the lock.
        std::lock_guard lock(table.mutex);
        return table.value.size();
    }
    static std::string error_of(std::future<Json>& f) {
        try {
            f.get();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }

    TestApp t;
    FakeTabViews views;
};

TEST_F(ScriptEvalTest, TwoConcurrentCallsGetTheirOwnAnswers) {
    auto a = start("gc-browser-tab-1", "return 'a';");
    auto b = start("gc-browser-tab-2", "return 'b';");
    auto waiting = calls(2);
    ASSERT_EQ(waiting.size(), 2u);
    for (auto& c : waiting) {
        EXPECT_EQ(c.world, browser::ScriptWorld::Isolated);
        // The two threads can reach the views in either order, so the answer is chosen by label
        // and not by place in the list.
        const bool first = c.label == "gc-browser-tab-1";
        c.done({true, first ? R"({"ok":true,"value":"from 1"})" : R"({"ok":true,"value":"from 2"})"});
        // A second answer to the same call (as from a page) finds no entry any more.
        c.done({true, R"({"ok":true,"value":"forged"})"});
    }
    EXPECT_EQ(a.get(), "from 1");
    EXPECT_EQ(b.get(), "from 2");
    EXPECT_EQ(pending(), 0u);
}

TEST_F(ScriptEvalTest, ErrorsOfTheScriptAndOfTheView) {
    auto thrown = start("gc-browser-tab-1", "throw new Error('boom');");
    calls(1).at(0).done({true, R"({"ok":false,"error":"boom"})"});
    EXPECT_EQ(error_of(thrown), "Browser-Skriptfehler: boom");

    auto refused = start("gc-browser-tab-1", "return (;");
    calls(1).at(0).done({false, "SyntaxError: Unexpected token ';'"});
    EXPECT_EQ(error_of(refused), "JavaScript-Ausführung fehlgeschlagen: SyntaxError: Unexpected token ';'");

    auto missing = start("gc-browser-tab-9", "return 1;");
    EXPECT_EQ(error_of(missing), "Aktiver Browser-Tab wurde nicht gefunden.");

    // From here on the fake refuses the call itself, so the error has to arrive without done. Only
    // the opening of the message is compared.
    views.fail.insert("call_script");
    auto failed = start("gc-browser-tab-1", "return 1;");
    EXPECT_EQ(error_of(failed).rfind("JavaScript-Ausführung fehlgeschlagen: ", 0), 0u);
    EXPECT_EQ(pending(), 0u);
}

TEST_F(ScriptEvalTest, TheTimeLimitEndsTheCallAndALateAnswerIsDropped) {
    auto slow = start("gc-browser-tab-1", "await new Promise(() => {});", 100);
    // Fetched before the 100 ms are over and kept, so that its done can still be called after the
    // call has ended.
    auto waiting = calls(1);
    EXPECT_EQ(error_of(slow), "Zeitüberschreitung beim Warten auf Browser-Antwort (100 ms).");
    EXPECT_EQ(pending(), 0u);
    waiting.at(0).done({true, R"({"ok":true,"value":1})"});  // nothing waits: no effect
    EXPECT_EQ(pending(), 0u);
}

TEST_F(ScriptEvalTest, TheWrapperKeepsTheCallersScriptAsItsBody) {
    auto f = start("gc-browser-tab-2", "return document.title;");
    auto c = calls(1).at(0);
    EXPECT_EQ(c.body, browser::eval_wrapper_body("return document.title;"));
    // Without this answer get would throw once the default 2000 ms have passed.
    c.done({true, R"({"ok":true,"value":""})"});
    EXPECT_EQ(f.get(), "");
}

}  // namespace
}  // namespace sorvane::testing
