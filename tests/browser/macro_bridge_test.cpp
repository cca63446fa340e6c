// The macro's browser bridge on the faked views: what each operation does to the tabs, the page scripts it
// runs with their values as JSON literals, the waits with their clamps and stops, eval's two forms, and the
// tabs the site imports own.
#include "browser/macro_bridge.h"
#include "browser/browser_state.h"
#include "browser/script_eval.h"
#include "fake_tab_views.h"
#include "macros/run_cancel.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace sorvane::testing {
namespace {

using browser::ScriptAnswer;
using Clock = std::chrono::steady_clock;

// Measures real time on a steady clock, which a change of the system time does not disturb. The
// result is cut to whole milliseconds, so the lower limits in the tests lie a little under the
// nominal waits.
int64_t ms_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct MacroBridgeTest : ::testing::Test {
    MacroBridgeTest() { state().attach_views(&views); }
    ~MacroBridgeTest() override {
        // The answering thread reads from the views, so it is stopped and joined before they are
        // detached and destroyed. A std::thread destroyed while still joinable would end the whole
        // test program.
        stop_answering();
        state().attach_views(nullptr);
    }
    BrowserState& state() { return t.app().subsystem<BrowserState>(); }
    // A bridge belongs to the cancel object it was made with: a test that replaces cancel has to
    // make a new bridge as well. "SRVN_Macro" is the list name used when a step gives none.
    std::shared_ptr<MacroBrowserBridge> bridge(browser::ProjectGcStarter pgc = {}) {
        return browser::make_macro_browser_bridge(t.app(), "SRVN_Macro", cancel, std::move(pgc));
    }
    uint64_t open_tab(const std::string& url) {
        t.ok("gc_browser_new_tab", {{"url", url}});
        // A new tab becomes the active one, so its id can be read from there. Without an active
        // tab the dereference would be invalid.
        return *active_id();
    }
    void set_loading(bool loading) {
        // Changes the flag in the tab table directly, under its mutex, so a test decides when a
        // page counts as loaded. It reads the active id from the table and not through
        // active_id(), which takes the same mutex. An active tab must exist.
        std::lock_guard lock(state().tabs().mutex);
        for (auto& tab : state().tabs().value.tabs)
            if (tab.id == *state().tabs().value.active_tab_id) tab.loading = loading;
    }
    std::optional<uint64_t> active_id() {
        std::lock_guard lock(state().tabs().mutex);
        return state().tabs().value.active_tab_id;
    }
    // Answers every script call from a thread of its own with what `page` makes of its body, recording it.
    void answer_with(std::function<ScriptAnswer(const FakeTabViews::Call&)> page) {
        // The bridge's calls block until their script is answered, so the answers have to come
        // from another thread. The flag is set before the thread starts, or its loop could end at
        // once. The function is copied, but what it captures by reference must live until the last
        // call is answered.
        answering = true;
        responder = std::thread([this, page] {
            while (answering) {
                for (auto& c : views.take_calls()) {
                    {
                        // The call is recorded before it is answered. Once a bridge method has
                        // returned, its script is therefore already in the list that seen_calls()
                        // copies.
                        std::lock_guard lock(seen_mutex);
                        seen.push_back(c);
                    }
                    c.done(page(c));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stop_answering() {
        answering = false;
        // A test that never called answer_with() has no thread to join, and the destructor calls
        // this in each case.
        if (responder.joinable()) responder.join();
    }
    std::vector<FakeTabViews::Call> seen_calls() {
        std::lock_guard lock(seen_mutex);
        return seen;
    }
    // Wraps a result the way the page wrapper reports success. The argument is JSON text, so a
    // string needs its own quotes, as in "\"yes\"". The leading true says that the script itself
    // ran; a false there, as for a syntax error, is a different failure from "ok":false inside the
    // answer.
    static ScriptAnswer value(const std::string& json) { return {true, R"({"ok":true,"value":)" + json + "}"}; }
    template <class F>
    static std::string error_of(F f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        // A call that does not throw shows up as a mismatch with this text.
        return "no error";
    }

    TestApp t;
    FakeTabViews views;
    std::shared_ptr<RunCancel> cancel = std::make_shared<RunCancel>();
    std::atomic<bool> answering{false};
    std::thread responder;
    std::mutex seen_mutex;
    std::vector<FakeTabViews::Call> seen;
};

TEST_F(MacroBridgeTest, OpenNavigatesTheActiveTabOrMakesTheFirst) {
    auto b = bridge();
    // Before the first tab, address, title and tab list are simply empty, and a refused address
    // must not create a tab.
    EXPECT_EQ(b->url(), "");
    EXPECT_EQ(b->title(), "");
    EXPECT_TRUE(b->tabs().empty());
    EXPECT_EQ(error_of([&] { b->open("ftp://example.org/x"); }), "Es werden nur http- und https-URLs unterstützt.");
    EXPECT_TRUE(views.labels().empty());

    const uint64_t first = b->open("https://example.org/a");
    // The second open reuses the tab and returns the same id. The blanks around the address are
    // removed, and the tab's code GC12AB is taken from the address.
    EXPECT_EQ(b->open("  https://example.org/GC12AB  "), first);
    EXPECT_EQ(b->url(), "https://example.org/GC12AB");
    const auto tabs = b->tabs();
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].gc_code, "GC12AB");
    // The tab counts as loading from the moment it is opened, so a wait_load right after open()
    // cannot mistake the old page for the new one.
    EXPECT_TRUE(tabs[0].loading);

    const uint64_t second = b->new_tab("https://example.org/b");
    EXPECT_NE(second, first);
    EXPECT_EQ(*active_id(), second);
    b->select_tab(999);  // no such tab: nothing changes
    EXPECT_EQ(*active_id(), second);
    b->select_tab(first);
    EXPECT_EQ(*active_id(), first);
    b->close_tab(second);
    EXPECT_EQ(b->tabs().size(), 1u);
    b->close_tab(first);  // the only tab stays
    EXPECT_EQ(b->tabs().size(), 1u);
}

TEST_F(MacroBridgeTest, ShowAndProjectGcUseTheDefaultListForABlankName) {
    // Records what the bridge passes on. A blank name and a missing one both become the default,
    // other names lose their outer blanks, and the codes go through unchanged, "gc2" in small
    // letters too. An empty list of codes still starts the import.
    std::vector<std::pair<std::vector<std::string>, std::string>> started;
    auto b = bridge([&](App&, const std::vector<std::string>& codes, const std::string& name) {
        started.emplace_back(codes, name);
    });
    b->send_to_project_gc({"GC1", "gc2"}, std::string("   "));
    b->send_to_project_gc({"GC3"}, std::string("  Meine Liste "));
    b->send_to_project_gc({}, std::nullopt);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0], std::make_pair(std::vector<std::string>{"GC1", "gc2"}, std::string("SRVN_Macro")));
    EXPECT_EQ(started[1].second, "Meine Liste");
    EXPECT_EQ(started[2].second, "SRVN_Macro");
    EXPECT_EQ(t.host().events_named(browser::kShowBrowserEvent).size(), 3u);

    // Without the import's entry point the step says the browser cannot do it, after showing it.
    EXPECT_EQ(error_of([&] { bridge()->send_to_project_gc({"GC1"}, std::nullopt); }),
              "Der interne Webbrowser ist in dieser Umgebung nicht verfügbar.");
    EXPECT_EQ(t.host().events_named(browser::kShowBrowserEvent).size(), 4u);
}

TEST_F(MacroBridgeTest, WaitLoadClampsItsLimitAndNeedsATab) {
    auto b = bridge();
    auto start = Clock::now();
    // Having no tab is an error and not a false result, and it is reported only after a short wait
    // of at least 115 ms.
    EXPECT_EQ(error_of([&] { b->wait_load(0); }), browser::kNoBridgeTab);
    EXPECT_GE(ms_since(start), 115);

    open_tab("https://example.org/a");
    set_loading(false);
    start = Clock::now();
    // With a page already loaded the wait returns true well before its limit.
    EXPECT_TRUE(b->wait_load(5000));
    EXPECT_LT(ms_since(start), 1000);

    set_loading(true);
    start = Clock::now();
    EXPECT_FALSE(b->wait_load(0));  // raised to 200 ms
    EXPECT_GE(ms_since(start), 195);
    EXPECT_LT(ms_since(start), 1500);
    // The limits from both ends: 120000 ms is cut to 60000, and 5 ms is raised to 200.
    EXPECT_EQ(browser::clamp_wait_ms(120000), 60000u);
    EXPECT_EQ(browser::clamp_wait_ms(5), 200u);
}

TEST_F(MacroBridgeTest, AStoppedRunEndsEveryWaitAtOnce) {
    open_tab("https://example.org/a");
    set_loading(true);
    auto b = bridge();
    // A page script that never answers: wait_selector's probe, then the plain wait for a load.
    for (int which = 0; which < 3; ++which) {
        // Each round needs a cancel object that has not fired yet, and a bridge made with it.
        cancel = std::make_shared<RunCancel>();
        b = bridge();
        // The thread keeps its own shared pointer, so it cancels this round's object whatever the
        // member points to later.
        std::thread stopper([c = cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            c->cancel();
        });
        const auto start = Clock::now();
        const std::string error = error_of([&] {
            if (which == 0) b->wait_selector("#never", 60000);
            else if (which == 1) b->wait_load(60000);
            else b->eval("await new Promise(() => {})");
        });
        const auto took = ms_since(start);
        stopper.join();
        EXPECT_EQ(error, browser::kScriptStopped) << which;
        // The cancel comes after 150 ms, which leaves 100 ms to notice it. Running on to the 60
        // second limit would fail here.
        EXPECT_LT(took, 150 + 100) << which;
        // Throws away the script calls that nobody answered, so the next round starts with none.
        views.take_calls();
    }
    auto& table = state().pending_results();
    std::lock_guard lock(table.mutex);
    // The stopped calls never got an answer, so they have to take their own entries out of this
    // table; otherwise each stopped wait would leave one behind.
    EXPECT_TRUE(table.value.empty());
}

TEST_F(MacroBridgeTest, WaitSelectorCountsFailedProbesAsMissesUntilItsDeadline) {
    auto b = bridge();
    auto start = Clock::now();
    // Here a missing tab is only a miss, unlike in wait_load(), and the wait goes on to its
    // deadline.
    EXPECT_FALSE(b->wait_selector("#a", 100));  // no tab: a miss; raised to 200 ms
    EXPECT_GE(ms_since(start), 195);

    open_tab("https://example.org/a");
    std::atomic<int> probes{0};
    answer_with([&](const FakeTabViews::Call&) {
        // The first two probes report an error from the page and the third finds the element. An
        // error must not end the wait, and a hit must end it at once, so there are exactly three
        // probes. The counter is atomic because the answers come from the other thread.
        if (++probes < 3) return ScriptAnswer{true, R"({"ok":false,"error":"not yet"})"};
        return value("true");
    });
    EXPECT_TRUE(b->wait_selector("#late", 5000));
    EXPECT_EQ(probes.load(), 3);
    EXPECT_EQ(seen_calls().at(0).body, browser::eval_wrapper_body(R"(return Boolean(document.querySelector("#late"));)"));
}

TEST_F(MacroBridgeTest, EvalTriesTheCodeAsAnExpressionThenAsABodyInThePagesWorld) {
    open_tab("https://example.org/a");
    auto b = bridge();
    EXPECT_TRUE(b->eval("   ").is_null());
    EXPECT_TRUE(views.take_calls().empty());  // nothing ran

    // The fake page: the expression form of a code with statements is a syntax error, as in the view.
    answer_with([&](const FakeTabViews::Call& c) {
        // The expression form puts the code between "return (" and ")" on lines of their own. Code
        // that begins with let or return cannot stand there, and the false answer makes eval try
        // again with the code as a function body.
        if (c.body.find("return (\nlet x") != std::string::npos || c.body.find("return (\nreturn") != std::string::npos)
            return ScriptAnswer{false, "SyntaxError: Unexpected keyword"};
        if (c.body.find("\"no return here\".length") != std::string::npos) return value("14");
        if (c.body.find("1 + 2") != std::string::npos) return value("3");
        return value("\"body\"");
    });
    // The word return inside a string must not lead to the body form: the first try already
    // succeeds.
    EXPECT_EQ(b->eval("\"no return here\".length"), 14);
    EXPECT_EQ(b->eval(" 1 + 2; "), 3);
    EXPECT_EQ(b->eval("let x = 1; return x;"), "body");
    EXPECT_EQ(b->eval("return 5"), "body");
    const auto calls = seen_calls();
    // One call each for the two expressions and two each for the codes with statements: 1 + 1 + 2
    // + 2 = 6. The body forms are therefore at 3 and 5.
    ASSERT_EQ(calls.size(), 6u);
    for (const auto& c : calls) EXPECT_EQ(c.world, browser::ScriptWorld::Page);
    EXPECT_EQ(calls[0].body, browser::eval_wrapper_body("return (\n\"no return here\".length\n);"));
    // The closing semicolon is taken off, since it would be a syntax error inside the parentheses.
    EXPECT_EQ(calls[1].body, browser::eval_wrapper_body("return (\n1 + 2\n);"));
    EXPECT_EQ(calls[3].body, browser::eval_wrapper_body("let x = 1; return x;"));
    EXPECT_EQ(calls[5].body, browser::eval_wrapper_body("return 5"));
}

TEST_F(MacroBridgeTest, ReadingOperationsRunTheirScriptsAndKeepOnlyTheirKindOfResult) {
    auto b = bridge();
    EXPECT_EQ(error_of([&] { b->text("h1"); }), browser::kNoBridgeTab);
    open_tab("https://example.org/a");
    answer_with([&](const FakeTabViews::Call& c) {
        // The fake page tells the scripts apart by a piece of text that only one of them contains;
        // text and html share the last answer.
        if (c.body.find("querySelectorAll") != std::string::npos) return value(R"(["a", 1, null, "d"])");
        if (c.body.find("el.click()") != std::string::npos) return value("\"yes\"");
        if (c.body.find("getAttribute") != std::string::npos) return value("null");
        return value("\"page text\"");
    });
    EXPECT_EQ(b->text(std::string("   ")), "page text");
    // Entries that are not strings become empty strings and keep their places, so the list stays
    // as long as the page's.
    EXPECT_EQ(b->texts("li"), (std::vector<std::string>{"a", "", "", "d"}));
    EXPECT_EQ(b->attr("a", "href"), "");
    EXPECT_FALSE(b->click("button"));  // not a boolean
    EXPECT_EQ(b->html(std::nullopt), "page text");
    const auto calls = seen_calls();
    ASSERT_EQ(calls.size(), 5u);
    // A selector of blanks is treated as none, so the script is the one for the whole page.
    EXPECT_EQ(calls[0].body, browser::eval_wrapper_body(browser::text_script("")));
    // Reading runs in the isolated world, apart from the page's own scripts, while eval runs in
    // the page's world.
    EXPECT_EQ(calls[0].world, browser::ScriptWorld::Isolated);
}

// Every value reaches its script as a JSON string literal: reading the literal back gives the value, so no
// quote, backslash, line break or closing tag can end it.
TEST_F(MacroBridgeTest, ValuesInPageScriptsCannotLeaveTheirLiterals) {
    // The string with the NUL byte is built with its length, since a plain C string would end at
    // that byte.
    const std::vector<std::string> hostile = {
        R"(a"); alert(1); ("b)", "x\\\"); y", "</script><script>alert(1)</script>", "line\nbreak\u2028sep",
        "'single' `tick` ${x}", std::string("nul\0byte", 8), "\xff\xfe invalid"};
    for (const auto& s : hostile) {
        const std::string literal = browser::js_literal(s);
        const Json back = parse_json_strict(literal);
        ASSERT_TRUE(back.is_string()) << literal;
        // Invalid UTF-8 cannot come back unchanged from JSON, so for that value only a readable
        // string literal is required.
        if (s.find('\xff') == std::string::npos) EXPECT_EQ(back.get<std::string>(), s);
        // A raw line break would end a JavaScript string literal in the middle.
        EXPECT_EQ(literal.find('\n'), std::string::npos);
        const std::string script = browser::click_script(s);
        // Comparing from position 0 checks the text on both sides of the literal: the value fills
        // just the argument of querySelector and the code after it is intact.
        EXPECT_EQ(script.rfind("const el = document.querySelector(" + literal + "); if (!el) return false;", 0), 0u);
        EXPECT_NE(browser::fill_script(s, s).find("desc.set.call(el, " + literal + ");"), std::string::npos);
        EXPECT_NE(browser::attr_script(s, s).find("el.getAttribute(" + literal + ")"), std::string::npos);
    }
}

TEST_F(MacroBridgeTest, ATabAnImportDrivesIsLeftAlone) {
    const uint64_t owned = open_tab("https://example.org/pq");
    // Puts a job for this tab into the slot by hand, which marks the tab as owned without an
    // import running.
    state().pq_job().value = PqImportJob{owned};
    auto b = bridge();
    // Reading and waiting are refused just like clicking. The refusal is an error, and
    // wait_selector must not count it as a miss and wait for its 5 seconds.
    for (const auto& step : std::vector<std::function<void()>>{
             [&] { b->click("a"); }, [&] { b->fill("a", "b"); }, [&] { b->eval("1"); }, [&] { b->text(std::nullopt); },
             [&] { b->reload(); }, [&] { b->back(); }, [&] { b->wait_selector("a", 5000); }})
        EXPECT_EQ(error_of(step), browser::kTabOwnedByImport);
    // No script was sent and the tab's view was not touched, so the refusal comes before the first
    // effect on the page.
    EXPECT_TRUE(views.take_calls().empty());
    EXPECT_EQ(views.view("gc-browser-tab-" + std::to_string(owned)).calls.size(), 0u);

    // open() normally navigates the active tab. Here that would take the page away from the
    // import, so it makes a new tab and activates it; the next open() then reuses that one.
    const uint64_t opened = b->open("https://example.org/macro");
    EXPECT_NE(opened, owned);
    EXPECT_EQ(*active_id(), opened);
    EXPECT_EQ(views.view("gc-browser-tab-" + std::to_string(owned)).url, "https://example.org/pq");
    // The macro's own tab is its to drive.
    EXPECT_EQ(b->open("https://example.org/next"), opened);
}

}  // namespace
}  // namespace sorvane::testing
