// The Project-GC virtual-GPS list import through the command dispatch, with
// the web views faked: the codes it accepts and their pieces, every phase
// step of the page loads, messages and the step task as a table, a whole run,
// cancel, a closed tab, the run-id binding and the ends that are not "done".
#include "browser/pgc/pgc_codes.h"
#include "browser/pgc/pgc_import.h"
#include "browser/pgc/pgc_scripts.h"
#include "browser/tabs.h"
#include "fake_tab_views.h"
#include "testkit/testkit.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace sorvane::testing {
namespace {

using browser::PageLoadEvent;

constexpr const char* kStartPage = "https://project-gc.com/";
constexpr const char* kListPage = "https://project-gc.com/User/VirtualGPS?listId=7";
constexpr const char* kOtherPage = "https://project-gc.com/Home/Error";

// The step task's pause waits until the test opens the gate.
class GatedClock : public browser::Clock {
public:
    std::chrono::steady_clock::time_point monotonic() override { return std::chrono::steady_clock::now(); }
    int64_t unix_seconds() override { return 1'700'000'000; }
    // Ignores the length asked for. A step task on another thread is counted and then blocked
    // until open(); the count goes up under the mutex before the notify, so wait_for_sleepers()
    // cannot miss it. Once open, the gate stays open and later pauses return at once.
    void sleep(std::chrono::milliseconds) override {
        // The test's own thread makes the clock and calls pgc_step_task directly in several tests;
        // blocking it here would leave no one to open the gate.
        if (std::this_thread::get_id() == passes) return;
        std::unique_lock lock(mutex_);
        ++sleepers_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        --sleepers_;
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // True once `n` step tasks wait in their pause.
    bool wait_for_sleepers(int n) {
        // Counts the tasks waiting now, not those started so far, and gives up after five seconds
        // with false, so a missing task fails the test instead of hanging it.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return sleepers_ >= n; });
    }

    // A step task called on this thread skips its pause.
    std::thread::id passes = std::this_thread::get_id();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int sleepers_ = 0;
};

// Numbers that rise by one make the borders of the pieces readable: index 0 is GC100000, and index
// 1000 is GC101000, the first code of the second piece.
std::vector<std::string> numbered_codes(int n) {
    std::vector<std::string> codes;
    for (int i = 0; i < n; ++i) codes.push_back("GC" + std::to_string(100000 + i));
    return codes;
}

// Which of the four scripts a call carries: "home", "create", "add N", "build".
std::string script_kind(const std::string& call) {
    // Each script is known by a text it contains. A message renamed in the scripts makes them
    // "other", which scripts() leaves out, so the tests would then report a missing script.
    if (call.find("'clicked_vgps'") != std::string::npos) return "home";
    if (call.find("'submitted_create'") != std::string::npos) return "create";
    if (call.find("'submitted_add'") != std::string::npos) {
        const auto at = call.find("var CHUNK_IDX = ");
        // Skips the 16 characters of "var CHUNK_IDX = " and reads up to the semicolon: "var
        // CHUNK_IDX = 2;" gives "add 2".
        return "add " + call.substr(at + 16, call.find(';', at) - at - 16);
    }
    if (call.find("whenPageFullyLoaded(RUN_ID, 2000") != std::string::npos) return "build";
    // The stop script must begin with this line, since the position is compared with 0.
    if (call.find("__srvnPgcRunId = (window.__srvnPgcRunId || 0) + 1;") == 0) return "stop";
    return "other";
}

struct PgcImportTest : ::testing::Test {
    PgcImportTest() {
        // Views and clock go in before the first tab opens. That tab takes number 1, so a job
        // started next gets tab 2.
        t.app().subsystem<BrowserState>().attach_views(&views);
        t.app().subsystem<BrowserState>().set_clock(clock);
        t.ok("gc_browser_new_tab", {{"url", "https://www.geocaching.com/"}});
    }
    ~PgcImportTest() override {
        {
            // Order matters: with the job gone first, step tasks released by open() find nothing
            // to continue, and the short wait gives them time to finish before the views are
            // detached. The inner scope gives the job mutex back before the gate opens.
            std::lock_guard lock(t.app().subsystem<BrowserState>().pgc_job().mutex);
            t.app().subsystem<BrowserState>().pgc_job().value.reset();
        }
        clock->open();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        t.app().subsystem<BrowserState>().attach_views(nullptr);
    }

    // Starts a job of `n` codes in a new tab and forgets what it sent.
    void start(int n, const std::string& name = "SRVN_Touren") {
        t.ok("gc_browser_start_pgc_vgps_import", {{"listName", name}, {"gcCodes", numbered_codes(n)}});
        // Each start opens another tab, so the number is read back from the job. The fixture's
        // first tab matters here: without any tab the job would still be waiting for one and
        // tab_id would be empty.
        job_tab = static_cast<int>(*job()->tab_id);
        forget();
    }
    // Ends the job without a trace and closes its tab, for the next case.
    void discard() {
        {
            // Dropping the job first keeps the close from reporting it as cancelled.
            std::lock_guard lock(t.app().subsystem<BrowserState>().pgc_job().mutex);
            t.app().subsystem<BrowserState>().pgc_job().value.reset();
        }
        t.ok("gc_browser_close_tab", {{"tabId", job_tab}});
    }
    void forget() {
        // Afterwards statuses() and scripts() show just what follows: the events are erased, while
        // the call log is kept and merely marked as read.
        t.host().clear_events();
        seen_calls = views.view(label()).calls.size();
    }
    std::string label(int tab = 0) { return browser::kTabLabelPrefix + std::to_string(tab ? tab : job_tab); }
    void load(const std::string& url, PageLoadEvent event = PageLoadEvent::Finished, int tab = 0) {
        views.view(label(tab)).handlers.page_load(url, event);
    }
    void message(const std::string& kind_and_detail, const std::string& url = kListPage, int tab = 0) {
        // The counter at the end is the field parse_pgc_payload cuts off, so a detail handed in
        // here arrives whole; it also makes two equal messages differ in text.
        views.view(label(tab)).handlers.page_message(url, "__SRVN_PGC__:" + kind_and_detail + "|" + std::to_string(++seq));
    }
    // The scripts handed to the job's tab since the last look (page scanner and rescans left out).
    std::vector<std::string> scripts(int tab = 0) {
        // Reading moves seen_calls on, so a second look returns only newer scripts. Log entries
        // that are no script calls are skipped.
        const auto calls = views.view(label(tab)).calls;
        std::vector<std::string> out;
        for (std::size_t i = seen_calls; i < calls.size(); ++i) {
            if (calls[i].rfind("call ", 0) != 0) continue;
            const std::string kind = script_kind(calls[i].substr(5));
            if (kind != "other") out.push_back(kind);
        }
        seen_calls = calls.size();
        return out;
    }
    std::string last_script() {
        // Looks without moving seen_calls, so it can be polled and scripts() still returns the
        // same script afterwards. The result is empty when the newest entry is no script call.
        const auto calls = views.view(label()).calls;
        return calls.empty() || calls.back().rfind("call ", 0) != 0 ? "" : script_kind(calls.back().substr(5));
    }
    std::vector<Json> statuses() {
        std::vector<Json> out;
        for (const auto& e : t.host().events_named(browser::kPgcStatusEvent)) {
            EXPECT_EQ(e.target, "main");
            out.push_back(e.payload);
        }
        return out;
    }
    std::vector<std::string> stages() {
        std::vector<std::string> out;
        for (const auto& s : statuses()) out.push_back(s["stage"].get<std::string>());
        return out;
    }
    std::optional<PgcImportJob> job() {
        // Returns a copy made under the lock, so a test can read it while step tasks change the
        // job; seeing their changes takes another call.
        std::lock_guard lock(t.app().subsystem<BrowserState>().pgc_job().mutex);
        return t.app().subsystem<BrowserState>().pgc_job().value;
    }
    void set_phase(PgcPhase phase, uint64_t batch) {
        // Puts the job in the middle of a run without playing the steps before it. A job must
        // exist.
        std::lock_guard lock(t.app().subsystem<BrowserState>().pgc_job().mutex);
        t.app().subsystem<BrowserState>().pgc_job().value->phase = phase;
        t.app().subsystem<BrowserState>().pgc_job().value->batch_index = batch;
    }
    std::string error_log() {
        std::ifstream in(t.data_dir() / "error.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Waits until the predicate holds (work of the blocking pool).
    template <typename F>
    bool eventually(F done) {
        for (int i = 0; i < 400; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    TestApp t;
    FakeTabViews views;
    std::shared_ptr<GatedClock> clock = std::make_shared<GatedClock>();
    std::size_t seen_calls = 0;
    int seq = 0;
    int job_tab = 2;
};

TEST(PgcCodes, CleaningKeepsOnlyGcCodesInTheirOrderWithTheirDuplicates) {
    using browser::clean_pgc_codes;
    // A code is trimmed, also of Unicode spaces such as U+00A0 and U+2003, and put in upper case;
    // it then needs "GC" and at least one ASCII letter or digit, with nothing else. A bad entry is
    // dropped, not repaired: "GC12 34" does not become "GC1234". Equal codes stay, so "GC1",
    // "gc1", "GC1" gives three.
    struct Case {
        std::vector<std::string> in, out;
    } cases[] = {
        {{" gc12ab ", "GC", "GCX-1", "LAB12", "GC12 34"}, {"GC12AB"}},
        {{"GC1", "gc1", "GC1"}, {"GC1", "GC1", "GC1"}},
        {{"\tGCAbC\n", "GCÄ1", "G C1", "", "  "}, {"GCABC"}},
        {{"LABXYZ", "GC-1", "GC_1", "GC1;"}, {}},
        {{"\u00a0GC77\u2003"}, {"GC77"}},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_pgc_codes(c.in), c.out);
}

TEST(PgcCodes, PiecesOfAThousandAndTheListName) {
    const auto chunks = browser::chunk_pgc_codes(numbered_codes(2500));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 1000u);
    EXPECT_EQ(chunks[1].size(), 1000u);
    EXPECT_EQ(chunks[2].size(), 500u);
    EXPECT_EQ(chunks[1].front(), "GC101000");
    // Exactly 1000 codes make one piece, with no empty second one that would ask for an add with
    // nothing in it.
    EXPECT_EQ(browser::chunk_pgc_codes(numbered_codes(1000)).size(), 1u);
    EXPECT_EQ(browser::pgc_codes_text({"GC1", "GC2", "GC3"}), "GC1,GC2,GC3");
    EXPECT_EQ(browser::pgc_list_name("  \t "), "SRVN");
    EXPECT_EQ(browser::pgc_list_name("  SRVN_Meine "), "SRVN_Meine");
}

TEST(PgcScripts, OutsideTextEntersOnlyAsJsonLiterals) {
    const SiteOrigins sites = default_online_services().sites;
    // The quote and the line break would end a JavaScript string if written in as they stand, and
    // the backslash would swallow the closing quote. In a JSON literal these are escaped and the
    // name stays one string.
    const std::string hostile = "x\"; alert(1); //\n</script>'\\";
    const std::string create = browser::pgc_create_list_script(sites, hostile, "GC1,GC2");
    EXPECT_NE(create.find(R"(var LIST_NAME = "x\"; alert(1); //\n</script>'\\";)"), std::string::npos);
    EXPECT_NE(create.find(R"(var CODES_CSV = "GC1,GC2";)"), std::string::npos);
    // Text the JSON writer cannot write: the name becomes "SRVN", the codes the empty text.
    const std::string bad = browser::pgc_create_list_script(sites, "ab\xff", "GC\xfe");
    EXPECT_NE(bad.find(R"(var LIST_NAME = "SRVN";)"), std::string::npos);
    EXPECT_NE(bad.find(R"(var CODES_CSV = "";)"), std::string::npos);
    const std::string add = browser::pgc_chunk_script(sites, 2, "GC9");
    EXPECT_NE(add.find("var CHUNK_IDX = 2;"), std::string::npos);
    EXPECT_NE(add.find(R"(var GC_DOMAIN = "geocaching.com";)"), std::string::npos);
    for (const auto& s : {create, add, browser::pgc_home_script(sites), browser::pgc_build_gpx_script(sites)}) {
        EXPECT_EQ(s.rfind("(function () {", 0), 0u);
        EXPECT_NE(s.find("if (window.top !== window) return;"), std::string::npos);
        // Each script marks the window with its run id, and kPgcStopScripts raises the same
        // number, which is how a cancel reaches a script that still waits.
        EXPECT_NE(s.find("window.__srvnPgcRunId = RUN_ID;"), std::string::npos);
    }
}

TEST_F(PgcImportTest, TheStartCleansCutsAndOpensTheStartPageInANewActiveTab) {
    t.host().clear_events();
    std::vector<std::string> codes = numbered_codes(2500);
    // Of these four, " gc12ab " and "GC12AB" are valid and stay as duplicates, so 2502 codes
    // remain and the pieces hold 1000, 1000 and 502.
    codes.insert(codes.begin(), {"LAB1", " gc12ab ", "GC12AB", "GC12 34"});
    EXPECT_TRUE(t.ok("gc_browser_start_pgc_vgps_import", {{"listName", "   "}, {"gcCodes", codes}}).is_null());
    ASSERT_EQ(statuses().size(), 1u);
    EXPECT_EQ(to_json_text(statuses()[0]),
              R"({"active":true,"stage":"opening","listName":"SRVN","currentBatch":1,"totalBatches":3,)"
              R"("importedCodes":0,"totalCodes":2502,"error":null})");
    const auto j = job();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->tab_id, 2u);
    EXPECT_EQ(j->chunks[0][0], "GC12AB");
    EXPECT_EQ(j->chunks[0][1], "GC12AB");
    EXPECT_EQ(j->chunks[2].size(), 502u);
    EXPECT_EQ(j->phase, PgcPhase::WaitingForHome);
    EXPECT_EQ(views.view(label()).url, kStartPage);
    EXPECT_EQ(t.host().events_named(browser::kTabsChangedEvent).back().payload["activeTabId"], 2);

    // Nothing valid: the text, no job replaced, no status.
    t.host().clear_events();
    // A start without a valid code must fail before the running job is touched: that job keeps its
    // run id.
    EXPECT_EQ(t.err("gc_browser_start_pgc_vgps_import", {{"listName", "x"}, {"gcCodes", {"LAB12", "GC", " "}}}),
              browser::kPgcNoValidCodes);
    EXPECT_EQ(job()->run_id, j->run_id);
    EXPECT_TRUE(statuses().empty());
    EXPECT_NE(t.err("gc_browser_start_pgc_vgps_import", {{"listName", "x"}}), "");
}

TEST_F(PgcImportTest, WithoutATabTheStartWaitsForTheFirstTab) {
    TestApp fresh;
    FakeTabViews fresh_views;
    fresh.app().subsystem<BrowserState>().attach_views(&fresh_views);
    fresh.ok("gc_browser_start_pgc_vgps_import", {{"listName", "L"}, {"gcCodes", {"GC1"}}});
    EXPECT_TRUE(fresh_views.labels().empty());
    EXPECT_FALSE(fresh.app().subsystem<BrowserState>().pgc_job().value->tab_id);
    // Showing the browser opens the first tab, and the waiting job claims it: the tab gets the
    // start page and the job its tab id.
    fresh.ok("gc_browser_sync", {{"visible", true}, {"topOffset", 100.0}});
    EXPECT_EQ(fresh_views.view("gc-browser-tab-1").url, kStartPage);
    EXPECT_EQ(fresh.app().subsystem<BrowserState>().pgc_job().value->tab_id, 1u);
    // fresh_views is destroyed before fresh, so it has to be detached here.
    fresh.app().subsystem<BrowserState>().attach_views(nullptr);
}

// One step of the machine: from a phase and batch, an event, to the phase (or
// the end), the status sent and the script handed to the tab.
struct StepCase {
    const char* name;
    // Sets the number of pieces: 1000 codes make one, 2500 make three.
    int codes;
    PgcPhase phase;
    // Counts pieces from 0, while a status shows currentBatch from 1.
    uint64_t batch;
    std::string event;  // "load URL", "started", "msg KIND[|DETAIL]", "step"
    std::optional<PgcPhase> next;  // none: the job ended
    // Compared only when the job goes on; rows that end it carry 0.
    uint64_t next_batch;
    std::vector<std::string> stages;
    std::vector<std::string> scripts;
};

TEST_F(PgcImportTest, EveryPhaseStepAsATable) {
    using P = PgcPhase;
    // A load that starts during CreatingList or AddingBatch takes the script away with its page,
    // so the phase steps back to one that sends it again; WaitingAfterAdd expects the reload and
    // stays. After a submit, a page other than the list page is waited out while pieces are left,
    // but ends the job with an error once the build is next or under way.
    const std::vector<StepCase> cases = {
        {"home off list page", 2500, P::WaitingForHome, 0, std::string("load ") + kStartPage, P::WaitingForHome, 0, {}, {"home"}},
        {"home on list page", 2500, P::WaitingForHome, 0, std::string("load ") + kListPage, P::CreatingList, 0, {}, {"create"}},
        {"vgps page reached", 2500, P::WaitingForVgpsPage, 0, std::string("load ") + kListPage, P::CreatingList, 0, {}, {"create"}},
        {"creating reloads list", 2500, P::CreatingList, 0, std::string("load ") + kListPage, P::CreatingList, 0, {}, {"create"}},
        {"creating left list", 2500, P::CreatingList, 0, std::string("load ") + kOtherPage, P::WaitingForHome, 0, {}, {"home"}},
        {"created, one piece", 1000, P::WaitingAfterCreate, 0, std::string("load ") + kListPage, P::OpeningBuildGpx, 0, {}, {"build"}},
        {"created, one piece, page left", 1000, P::WaitingAfterCreate, 0, std::string("load ") + kOtherPage, std::nullopt, 0, {"error"}, {}},
        {"created, more pieces", 2500, P::WaitingAfterCreate, 0, std::string("load ") + kListPage, P::AddingBatch, 1, {"adding"}, {"add 1"}},
        {"created, more pieces, off page", 2500, P::WaitingAfterCreate, 0, std::string("load ") + kOtherPage, P::WaitingAfterCreate, 0, {}, {}},
        {"adding reloads", 2500, P::AddingBatch, 1, std::string("load ") + kListPage, P::AddingBatch, 1, {"adding"}, {"add 1"}},
        {"retrying", 2500, P::RetryingBatch, 2, std::string("load ") + kListPage, P::AddingBatch, 2, {"adding"}, {"add 2"}},
        {"retrying off page", 2500, P::RetryingBatch, 2, std::string("load ") + kOtherPage, P::RetryingBatch, 2, {}, {}},
        {"added, more left", 2500, P::WaitingAfterAdd, 1, std::string("load ") + kListPage, P::AddingBatch, 2, {"adding"}, {"add 2"}},
        {"added, more left, off page", 2500, P::WaitingAfterAdd, 1, std::string("load ") + kOtherPage, P::WaitingAfterAdd, 1, {}, {}},
        {"added the last", 2500, P::WaitingAfterAdd, 2, std::string("load ") + kListPage, P::OpeningBuildGpx, 2, {}, {"build"}},
        {"added the last, page left", 2500, P::WaitingAfterAdd, 2, std::string("load ") + kOtherPage, std::nullopt, 0, {"error"}, {}},
        {"build reloads", 2500, P::OpeningBuildGpx, 2, std::string("load ") + kListPage, P::OpeningBuildGpx, 2, {}, {"build"}},
        {"build, page left", 2500, P::OpeningBuildGpx, 2, std::string("load ") + kOtherPage, std::nullopt, 0, {"error"}, {}},
        {"start while creating", 2500, P::CreatingList, 0, "started", P::WaitingForVgpsPage, 0, {}, {}},
        {"start while adding", 2500, P::AddingBatch, 1, "started", P::RetryingBatch, 1, {}, {}},
        {"start while waiting", 2500, P::WaitingAfterAdd, 1, "started", P::WaitingAfterAdd, 1, {}, {}},
        {"error with text", 2500, P::AddingBatch, 1, "msg error|Kaputt", std::nullopt, 0, {"error"}, {}},
        {"error bare", 2500, P::CreatingList, 0, "msg error", std::nullopt, 0, {"error"}, {}},
        {"clicked", 2500, P::WaitingForHome, 0, "msg clicked_vgps", P::WaitingForVgpsPage, 0, {"opening"}, {}},
        {"signed out", 2500, P::CreatingList, 0, "msg not_logged_in", P::WaitingForHome, 0, {"waiting_login"}, {}},
        {"link found", 2500, P::CreatingList, 0, "msg creating_list", P::CreatingList, 0, {"creating"}, {}},
        {"late link message", 2500, P::AddingBatch, 1, "msg creating_list", P::AddingBatch, 1, {}, {}},
        {"create submitted", 2500, P::CreatingList, 0, "msg submitted_create", P::WaitingAfterCreate, 0, {"creating"}, {}},
        {"add submitted", 2500, P::AddingBatch, 1, "msg submitted_add|1", P::WaitingAfterAdd, 1, {"adding"}, {}},
        {"build clicked", 2500, P::OpeningBuildGpx, 2, "msg opened_build_gpx", std::nullopt, 0, {"done"}, {}},
        {"build not found", 2500, P::OpeningBuildGpx, 2, "msg opened_build_gpx|not_found", std::nullopt, 0, {"error"}, {}},
        {"build script failed", 2500, P::OpeningBuildGpx, 2, "msg opened_build_gpx|err", std::nullopt, 0, {"error"}, {}},
        {"unknown kind", 2500, P::AddingBatch, 1, "msg whatever", P::AddingBatch, 1, {}, {}},
        {"step after create", 2500, P::WaitingAfterCreate, 0, "step", P::AddingBatch, 1, {"adding"}, {"add 1"}},
        {"step after add", 2500, P::WaitingAfterAdd, 1, "step", P::AddingBatch, 2, {"adding"}, {"add 2"}},
        {"step after the last", 2500, P::WaitingAfterAdd, 2, "step", P::OpeningBuildGpx, 2, {}, {"build"}},
        {"step after one piece", 1000, P::WaitingAfterCreate, 0, "step", P::OpeningBuildGpx, 0, {}, {"build"}},
        {"step finds phase moved on", 2500, P::AddingBatch, 0, "step", P::AddingBatch, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.codes);
        // This load also hands over the home script, which is why forget() comes later. The tab
        // stays on the start page, so the "step" rows show that a step does not need the list
        // page.
        load(kStartPage);  // the new tab is not loading any more
        set_phase(c.phase, c.batch);
        forget();
        const uint64_t run = job()->run_id;
        if (c.event.rfind("load ", 0) == 0) load(c.event.substr(5));
        else if (c.event == "started") load(kListPage, PageLoadEvent::Started);
        else if (c.event.rfind("msg ", 0) == 0) message(c.event.substr(4));
        else browser::pgc_step_task(t.app(), run, c.batch);
        const auto after = job();
        if (c.next) {
            // The lines below dereference the job, so a job lost by mistake has to stop the test
            // here.
            ASSERT_TRUE(after);
            EXPECT_EQ(after->phase, *c.next);
            EXPECT_EQ(after->batch_index, c.next_batch);
        } else {
            EXPECT_FALSE(after);
        }
        EXPECT_EQ(stages(), c.stages);
        EXPECT_EQ(scripts(), c.scripts);
        // A submit's step task waits in its pause and finds no job later.
        discard();
    }
}

TEST_F(PgcImportTest, TheErrorTextsOfTheEndsAndTheErrorLog) {
    struct Case {
        std::string message;
        std::string error;
    } cases[] = {
        {"error|Schaltfläche zum Hinzufügen (i.bi.bi-plus-lg) nicht gefunden.",
         "Schaltfläche zum Hinzufügen (i.bi.bi-plus-lg) nicht gefunden."},
        {"error", "Project-GC-Import fehlgeschlagen."},
        {"error|a|b", "a|b"},
        {"opened_build_gpx|not_found", browser::kPgcBuildGpxNotFound},
        {"opened_build_gpx|err", browser::kPgcBuildGpxFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        start(2500);
        // Batch 1 means one full piece is in, hence importedCodes 1000 below; the error does not
        // reset it. The build messages are sent in this phase too, so their outcome does not hang
        // on OpeningBuildGpx.
        set_phase(PgcPhase::AddingBatch, 1);
        forget();
        message(c.message);
        ASSERT_EQ(statuses().size(), 1u);
        const Json s = statuses()[0];
        EXPECT_EQ(s["active"], false);
        EXPECT_EQ(s["stage"], "error");
        EXPECT_EQ(s["error"], c.error);
        EXPECT_EQ(s["importedCodes"], 1000);
        EXPECT_NE(error_log().find("[browser.pgc] " + c.error), std::string::npos) << error_log();
        discard();
    }
    start(1000);
    load(kStartPage);
    set_phase(PgcPhase::WaitingAfterCreate, 0);
    forget();
    load(kOtherPage);
    EXPECT_EQ(statuses().at(0)["error"], browser::kPgcLeftListPage);
}

TEST_F(PgcImportTest, AWholeRunOf2500CodesWithTheStepTaskAndReloads) {
    start(2500, "SRVN_Meine");
    load(kStartPage, PageLoadEvent::Started);
    load(kStartPage);
    EXPECT_EQ(scripts(), std::vector<std::string>{"home"});
    message("clicked_vgps", kStartPage);
    load(kListPage, PageLoadEvent::Started);
    load(kListPage);
    // The first piece travels with the create: it runs from GC100000 to GC100999, and the quote
    // right after the last code shows that nothing follows.
    const auto create_call = views.view(label()).calls.back();
    EXPECT_NE(create_call.find(R"(var LIST_NAME = "SRVN_Meine";)"), std::string::npos);
    EXPECT_NE(create_call.find("var CODES_CSV = \"GC100000,GC100001,"), std::string::npos);
    EXPECT_NE(create_call.find(",GC100999\";"), std::string::npos);
    EXPECT_EQ(scripts(), std::vector<std::string>{"create"});
    message("creating_list");
    message("submitted_create");
    // The create form reloads the page: the load moves on before the step task.
    load(kListPage, PageLoadEvent::Started);
    load(kListPage);
    EXPECT_EQ(scripts(), std::vector<std::string>{"add 1"});
    EXPECT_NE(views.view(label()).calls.back().find("var CODES_CSV = \"GC101000,"), std::string::npos);
    ASSERT_TRUE(clock->wait_for_sleepers(1));
    // The second add answers in the page: the step task sends the third piece.
    message("submitted_add|1");
    // Two tasks now wait. Once released, the one from the create belongs to batch 0, finds the job
    // past it and does nothing; the one for batch 1 sends the third piece. Without that check a
    // piece could be sent twice.
    ASSERT_TRUE(clock->wait_for_sleepers(2));
    clock->open();
    ASSERT_TRUE(eventually([&] { return last_script() == "add 2"; }));
    EXPECT_EQ(scripts(), std::vector<std::string>{"add 2"});
    EXPECT_NE(views.view(label()).calls.back().find("var CODES_CSV = \"GC102000,"), std::string::npos);
    message("submitted_add|2");
    ASSERT_TRUE(eventually([&] { return last_script() == "build"; }));
    EXPECT_EQ(scripts(), std::vector<std::string>{"build"});
    message("opened_build_gpx");
    EXPECT_FALSE(job());

    std::vector<std::string> shown;
    for (const auto& s : statuses())
        shown.push_back(fmt::format("{} {} {}/{} {}/{}", s["active"].get<bool>(), s["stage"].get<std::string>(),
                                    s["currentBatch"].get<int>(), s["totalBatches"].get<int>(),
                                    s["importedCodes"].get<int>(), s["totalCodes"].get<int>()));
    // importedCodes counts the pieces before the current one: 0 while the list is created, 1000
    // during the second piece, 2000 during the third, and 2500 once done. An "adding" status comes
    // twice per piece, when its script is handed over and when its submit is reported. Handing
    // over the build script sends none.
    EXPECT_EQ(shown, (std::vector<std::string>{"true opening 1/3 0/2500", "true creating 1/3 0/2500",
                                               "true creating 1/3 0/2500", "true adding 2/3 1000/2500",
                                               "true adding 2/3 1000/2500", "true adding 3/3 2000/2500",
                                               "true adding 3/3 2000/2500", "false done 3/3 2500/2500"}));
    EXPECT_EQ(statuses().back()["listName"], "SRVN_Meine");
}

TEST_F(PgcImportTest, TheStepTaskLeavesALoadingTabOrAnotherSitesPageAlone) {
    clock->open();
    start(2500);
    load(kListPage);
    set_phase(PgcPhase::WaitingAfterCreate, 0);
    // Started marks the tab as loading while the phase stays. A step now would hand the script to
    // a page about to vanish, and the finished load moves the job on anyway.
    load(kListPage, PageLoadEvent::Started);  // the submit reloads the page
    forget();
    browser::pgc_step_task(t.app(), job()->run_id, 0);
    EXPECT_EQ(job()->phase, PgcPhase::WaitingAfterCreate);
    EXPECT_TRUE(scripts().empty());
    // Nor does a page of another site get the codes.
    load("https://evil.test/User/VirtualGPS", PageLoadEvent::Finished);
    set_phase(PgcPhase::WaitingAfterCreate, 0);
    forget();
    browser::pgc_step_task(t.app(), job()->run_id, 0);
    EXPECT_EQ(job()->phase, PgcPhase::WaitingAfterCreate);
    EXPECT_TRUE(scripts().empty());
    // And a task of an older run does nothing either.
    load(kListPage, PageLoadEvent::Finished);
    // The load just before moves the job on to AddingBatch, so the phase is set back; then the run
    // id is the one thing that does not fit.
    set_phase(PgcPhase::WaitingAfterCreate, 0);
    forget();
    browser::pgc_step_task(t.app(), job()->run_id - 1, 0);
    EXPECT_TRUE(scripts().empty());
}

TEST_F(PgcImportTest, AFailedBuildGpxHandOverEndsAsAnError) {
    clock->open();
    start(1000);
    load(kListPage);
    set_phase(PgcPhase::WaitingAfterCreate, 0);
    forget();
    // Set after the loads, so that it is the build script that fails to reach the tab. With one
    // piece the step goes straight to the build.
    views.fail.insert("call_script");
    browser::pgc_step_task(t.app(), job()->run_id, 0);
    EXPECT_FALSE(job());
    ASSERT_EQ(stages(), std::vector<std::string>{"error"});
    EXPECT_EQ(statuses()[0]["error"].get<std::string>().rfind(browser::kPgcBuildGpxNotHandedOver, 0), 0u);
}

TEST_F(PgcImportTest, CancelStopsTheWaitingAddScriptAndReportsTheList) {
    start(2500, "SRVN_Abbruch");
    load(kListPage);
    // Jumps to the state after the create; the next load then hands over "add 1" and puts the job
    // at batch 1.
    set_phase(PgcPhase::WaitingAfterCreate, 0);
    forget();
    load(kListPage);
    EXPECT_EQ(scripts(), std::vector<std::string>{"add 1"});
    forget();
    EXPECT_TRUE(t.ok("gc_browser_cancel_pgc_vgps_import").is_null());
    EXPECT_FALSE(job());
    const auto calls = views.view(label()).calls;
    // The stop goes to the page as well, since dropping the job in the host does not end a script
    // already waiting there.
    EXPECT_EQ(calls.back(), std::string("call ") + browser::kPgcStopScripts);
    ASSERT_EQ(statuses().size(), 1u);
    // Batch 1 shows as currentBatch 2 of 3, with the 1000 codes of the first piece as imported.
    EXPECT_EQ(to_json_text(statuses()[0]),
              R"({"active":false,"stage":"cancelled","listName":"SRVN_Abbruch","currentBatch":2,"totalBatches":3,)"
              R"("importedCodes":1000,"totalCodes":2500,"error":null})");
    // The add script's late submit finds no job.
    message("submitted_add|1");
    EXPECT_EQ(statuses().size(), 1u);
    EXPECT_TRUE(t.ok("gc_browser_cancel_pgc_vgps_import").is_null());
    EXPECT_EQ(statuses().size(), 1u);
}

TEST_F(PgcImportTest, ClosingTheJobsTabEndsItAsCancelled) {
    start(10, "L");
    t.ok("gc_browser_new_tab", {{"url", "https://www.geocaching.com/"}});
    // Closing a tab that is not the job's must leave the job running; it is bound to tab 2.
    t.ok("gc_browser_close_tab", {{"tabId", 1}});
    EXPECT_TRUE(job());
    t.ok("gc_browser_close_tab", {{"tabId", 2}});
    EXPECT_FALSE(job());
    EXPECT_EQ(stages(), std::vector<std::string>{"cancelled"});
}

TEST_F(PgcImportTest, EventsOfOtherTabsAndSitesAreNotHandedOver) {
    start(2500);
    load(kListPage, PageLoadEvent::Finished, 1);
    // Neither the list page's address in a foreign tab nor the job's own tab on a foreign host is
    // enough: tab and host must both fit.
    message("error|x", kListPage, 1);                         // another tab
    message("error|x", "https://evil.test/User/VirtualGPS");  // another site in the job's tab
    EXPECT_TRUE(job());
    EXPECT_TRUE(statuses().empty());
    EXPECT_TRUE(scripts(1).empty());
}

TEST_F(PgcImportTest, AFailedOpeningEndsTheJobWithItsText) {
    views.fail.insert("add_view");
    const std::string text = t.err("gc_browser_start_pgc_vgps_import", {{"listName", "L"}, {"gcCodes", {"GC1"}}});
    EXPECT_EQ(text.rfind("Browser-Tab konnte nicht erstellt werden: ", 0), 0u);
    EXPECT_FALSE(job());
    // The opening status leaves before the view is made, so a failure has to follow it with an
    // error status, or the last word would stay "opening".
    EXPECT_EQ(stages(), (std::vector<std::string>{"opening", "error"}));
    EXPECT_EQ(statuses()[1]["error"], text);
}

TEST_F(PgcImportTest, ANewerStartWhileTheOlderOpensKeepsItsOwnTab) {
    std::future<CallResult> first, second;
    {
        // Tab operations wait for this lock, so both starts can set their job but not yet open a
        // tab. Waiting for each list name fixes the order: A is in place before B is sent, and B
        // has replaced A before either tab opens.
        std::unique_lock ops(t.app().subsystem<BrowserState>().tab_ops_lock());
        first = t.call_async("gc_browser_start_pgc_vgps_import", {{"listName", "A"}, {"gcCodes", {"GC1"}}});
        ASSERT_TRUE(eventually([&] { return job() && job()->list_name == "A"; }));
        second = t.call_async("gc_browser_start_pgc_vgps_import", {{"listName", "B"}, {"gcCodes", {"GC2"}}});
        ASSERT_TRUE(eventually([&] { return job() && job()->list_name == "B"; }));
    }
    // The scope above has given the lock back; otherwise these calls could not return.
    EXPECT_TRUE(first.get().ok);
    EXPECT_TRUE(second.get().ok);
    ASSERT_TRUE(job());
    EXPECT_EQ(job()->list_name, "B");
    // The older start still opens its own tab 2, but by then the job is no longer its own, so it
    // must not bind that tab to it.
    EXPECT_EQ(job()->tab_id, 3u);
    forget();
    load(kListPage, PageLoadEvent::Finished, 2);  // the older start's tab drives nothing
    EXPECT_EQ(job()->phase, PgcPhase::WaitingForHome);
    load(kListPage, PageLoadEvent::Finished, 3);
    EXPECT_EQ(job()->phase, PgcPhase::CreatingList);
}

}  // namespace
}  // namespace sorvane::testing
