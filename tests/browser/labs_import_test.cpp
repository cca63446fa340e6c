// The Adventure Lab import through the real dispatch, on a real collection
// file, with the site faked at the level of its page scripts' answers and a
// manual clock: the stages and counts of a run, the public id's page shapes,
// the hydration wait and the page-size pick, the stops of the paging, cancel,
// a closed tab, a collection switch, and the start's failures.
#include "browser/browser_state.h"
#include "browser/labs/labs_import.h"
#include "browser/labs/labs_scripts.h"
#include "core/user_error.h"
#include "fake_lab_site.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace sorvane::testing {
namespace {

using Site = FakeLabSite;

constexpr const char* kStatus = "gc-browser-labs-status";

// Sleeps pass at once; a test may act at a chosen sleep.
class StepClock : public browser::ManualClock {
public:
    void sleep(std::chrono::milliseconds d) override {
        ManualClock::sleep(d);
        // The callback is moved out before it runs, so a sleep that happens while it runs finds
        // none and cannot call it a second time.
        if (auto once = std::exchange(at_next_sleep, nullptr)) once();
    }
    // Runs once, at the next sleep (set before the run starts).
    std::function<void()> at_next_sleep;
};

// One application with the fake site and the manual clock.
struct Harness {
    // The fake site and the clock are put in place before any browser command, so no run can start
    // on other views or wait in real time. The five adventures have two stages each, ten finds in
    // all; stage A uses the dotted date and stage B the slashed one, so adventure 1 gives 11 May
    // and 21 May.
    Harness() {
        t.app().subsystem<BrowserState>().attach_views(&site);
        t.app().subsystem<BrowserState>().set_clock(clock);
        t.ok("create_database", {{"name", "Labs"}});
        for (int i = 1; i <= 5; ++i)
            site.sections.push_back(Site::section("Abenteuer " + std::to_string(i),
                                                  {{"Etappe A", "Gefunden: 1" + std::to_string(i) + ".05.2023"},
                                                   {"Etappe B", "5/2" + std::to_string(i) + "/2023"}}));
    }
    ~Harness() {
        // A worker still running must not outlive the views.
        if (started && !finished()) {
            t.call("gc_browser_cancel_labs_import");
            wait_final();
        }
        // Members are destroyed in reverse order, so the site goes before the application. The
        // application must have let go of its pointer to the site by then.
        t.app().subsystem<BrowserState>().attach_views(nullptr);
    }

    // Collects the status events received so far, in order, and checks for each that it went to
    // the main window. A test that runs the import twice clears the events in between, or the
    // first run's "done" would pass for the end of the second.
    std::vector<Json> statuses() {
        std::vector<Json> out;
        for (const auto& e : t.host().events_named(kStatus)) {
            EXPECT_EQ(e.target, "main");
            out.push_back(e.payload);
        }
        return out;
    }
    // The worker has reported its end (a cancel command sends "cancelled" at
    // once, before the worker has stopped: its task's own log line tells).
    bool finished() {
        for (const auto& s : statuses())
            if (s["active"] == false && s["stage"] != "cancelled") return true;
        return log_text().find("labs import cancelled") != std::string::npos;
    }
    // The last final status, once the worker has reported.
    Json wait_final() {
        // This wait is in real time, since the worker is a real thread and the manual clock
        // governs only the import's own sleeps. It gives up after 4000 steps of 5 ms, about 20
        // seconds plus the time for the checks, and then returns the last final status or null.
        for (int i = 0; i < 4000 && !finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto all = statuses();
        // Searches from the end because a cancelled run sends more than one inactive status.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)["active"] == false) return *it;
        return Json();
    }
    Json run() {
        // Set before the command, so that the destructor also stops the worker when a test leaves
        // early.
        started = true;
        // The start command answers null at once and the work goes on in the worker, so results
        // have to be read from the status events and not from the answer.
        EXPECT_EQ(t.ok("gc_browser_start_labs_import"), Json());
        return wait_final();
    }
    std::vector<std::string> stages() {
        std::vector<std::string> out;
        for (const auto& s : statuses()) out.push_back(s["stage"].get<std::string>());
        return out;
    }
    long stage_count(const char* stage) {
        const auto all = stages();
        return std::count(all.begin(), all.end(), stage);
    }
    // Reads the collection that is active at the time of the call, which need not be the one the
    // run began with. Each row is written as "name|date", with "null" for a find without a day.
    std::map<std::string, std::string> lab_rows() {
        std::map<std::string, std::string> out;
        for (const auto& c : t.ok("get_caches"))
            if (c["cacheType"] == "Adventure Lab")
                out[c["gcCode"].get<std::string>()] = c["name"].get<std::string>() + "|" +
                                                      (c["foundDate"].is_null() ? "null" : c["foundDate"].get<std::string>());
        return out;
    }
    // This is tab 1, so the import's own tab becomes tab 2. Tests that leave this call out check
    // how the import behaves without a browser tab.
    void open_tab() { t.ok("gc_browser_new_tab", {{"url", "https://www.geocaching.com/"}}); }
    std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string log_text() { return read(t.app().subsystem<BrowserState>().debug_log()); }

    TestApp t;
    Site site;
    std::shared_ptr<StepClock> clock = std::make_shared<StepClock>();
    bool started = false;
};

// Each test is a Harness itself and can use its members directly. Tests that go through a table of
// cases make a new Harness for each case, so that rows, log and navigations start empty.
struct LabsImportTest : ::testing::Test, Harness {};

TEST_F(LabsImportTest, ARunReadsEveryPageAtTheLargestSizeAndSavesTheFinds) {
    open_tab();
    site.page_size = 2;
    // Five sections at two per page would need three pages. After the pick of four per page it
    // takes two, with four and one sections.
    site.max_page_size = 4;
    const Json done = run();
    EXPECT_EQ(done.dump(), R"({"active":false,"stage":"done","pagesVisited":2,"scrapedCount":10,)"
                           R"("importedCount":10,"skippedCount":0,"error":null})");
    // The scraping stage is sent once for each page, so its two entries stand for the two pages.
    // Index 3 below is the first page and index 5 the saving stage, when both pages are counted.
    EXPECT_EQ(stages(), (std::vector<std::string>{"opening", "loading_labs", "configuring_page_size", "scraping",
                                                  "scraping", "saving", "done"}));
    const auto all = statuses();
    EXPECT_EQ(all[3]["pagesVisited"], 1);
    EXPECT_EQ(all[3]["scrapedCount"], 8);  // four sections of two stages after the pick
    EXPECT_EQ(all[5]["scrapedCount"], 10);
    EXPECT_EQ(site.count("pick"), 1);

    const auto rows = lab_rows();
    // The numbers follow the order of the list, adventure by adventure and stage by stage, and
    // begin at LAB1 because the collection had no LAB code before.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.at("LAB1"), "Abenteuer 1: Etappe A|2023-05-11T23:50:00Z");
    EXPECT_EQ(rows.at("LAB2"), "Abenteuer 1: Etappe B|2023-05-21T23:50:00Z");
    EXPECT_EQ(rows.at("LAB10"), "Abenteuer 5: Etappe B|2023-05-25T23:50:00Z");
    // The import's own tab (tab 2), left on the list; navigations to the Lab site only.
    EXPECT_EQ(site.navigations(),
              (std::vector<std::string>{"https://labs.geocaching.com/logs/index/" + std::string(Site::kPublicId)}));
    // One tab from the test and one from the import.
    EXPECT_EQ(site.labels().size(), 2u);

    // A second run finds every stage stored.
    t.host().clear_events();
    // The same site is read again in full, which is why the log line still gives 10 scraped; only
    // the saving step finds nothing new.
    const Json again = run();
    EXPECT_EQ(again["importedCount"], 0);
    EXPECT_EQ(again["skippedCount"], 10);
    EXPECT_EQ(lab_rows().size(), 10u);
    EXPECT_NE(log_text().find("labs import finished: pages=2 scraped=10 imported=0 skipped=10"), std::string::npos);
}

TEST_F(LabsImportTest, ThePublicIdIsFoundOnTheStartPageTheSearchPageOrAfterTheSignIn) {
    // The navigations show how the id was found: on the start page the import goes straight to the
    // list, otherwise it visits the search page first.
    struct Case {
        const char* what;
        Site::IdAt id_at;
        int sign_in_after;
        std::vector<std::string> navigations;
        bool waits_for_login;
    };
    const std::string list = "https://labs.geocaching.com/logs/index/" + std::string(Site::kPublicId);
    const std::string search = "https://www.geocaching.com/play/search";
    const Case cases[] = {
        {"start page", Site::IdAt::StartPage, 0, {list}, false},
        {"search page only", Site::IdAt::SearchPage, 0, {search, list}, false},
        {"signed in later, search page", Site::IdAt::SearchPage, 3, {search, list}, true},
    };
    for (const auto& c : cases) {
        Harness h;
        h.site.id_at = c.id_at;
        h.site.sign_in_after = c.sign_in_after;
        h.open_tab();
        const Json done = h.run();
        EXPECT_EQ(done["stage"], "done") << c.what << ": " << done.dump();
        EXPECT_EQ(done["importedCount"], 10) << c.what;
        EXPECT_EQ(h.site.navigations(), c.navigations) << c.what;
        // The waiting stage is reported once, however often the page is asked while the sign-in is
        // pending.
        EXPECT_EQ(h.stage_count("waiting_login"), c.waits_for_login ? 1 : 0) << c.what;
    }
}

TEST_F(LabsImportTest, PagingStopsAtTheEndOfTheList) {
    // Pages counts the pages whose finds were taken, scrapes how often the list was read. They
    // differ where the import has to look again before it can tell that the next page is no new
    // one.
    struct Case {
        const char* what;
        Site::LastPage last_page;
        int stuck_from;
        int sections;
        int pages;       // processed
        int scrapes;     // scrape evaluations in all
        const char* log_line;
    };
    // Five sections at two per page make three pages. When the next button changes nothing, page 4
    // costs one scrape and twelve more before it counts as identical, 16 in all. A list that wraps
    // needs a single extra scrape, because its first section is recognised.
    const Case cases[] = {
        {"next disabled", Site::LastPage::Disabled, -1, 5, 3, 3, "next button click: {\"clicked\":false"},
        {"next changes nothing", Site::LastPage::NextChangesNothing, -1, 5, 3, 3 + 1 + 12,
         "labs import page 4 identical to previous page; stopping cleanly"},
        {"stuck in the middle", Site::LastPage::Disabled, 1, 5, 2, 2 + 1 + 12, "identical to previous page"},
        {"wraps to the first", Site::LastPage::WrapsToFirst, -1, 5, 3, 4, "wrapped back to initial section on page 4"},
        {"empty list", Site::LastPage::Disabled, -1, 0, 0, 1, "labs import page 1 has 0 sections; stopping"},
    };
    for (const auto& c : cases) {
        Harness h;
        h.site.sections.clear();
        // Title and date differ from section to section, so no two proper pages look alike and
        // only the fake's chosen ending can stop the paging.
        for (int i = 0; i < c.sections; ++i)
            h.site.sections.push_back(Site::section("A" + std::to_string(i), {{"S", "2023-01-0" + std::to_string(i + 1)}}));
        // Without the select there is no larger page size to pick, and the two sections per page
        // stay as set below.
        h.site.has_select = false;
        h.site.page_size = 2;
        h.site.last_page = c.last_page;
        h.site.stuck_from = c.stuck_from;
        h.open_tab();
        const Json done = h.run();
        EXPECT_EQ(done["stage"], "done") << c.what;
        EXPECT_EQ(done["pagesVisited"], c.pages) << c.what;
        // The last page may be short: three pages of two would be 6, but there are only 5
        // sections. The list stuck on its second page gives 2 * 2 = 4.
        EXPECT_EQ(done["importedCount"], std::min(c.pages * 2, c.sections)) << c.what;
        EXPECT_EQ(h.site.count("scrape"), c.scrapes) << c.what;
        // All cases end as "done", so the log line is what tells which stop took effect.
        EXPECT_NE(h.log_text().find(c.log_line), std::string::npos) << c.what;
    }
}

TEST_F(LabsImportTest, AListOfMoreThanFiveHundredPagesStopsAfterTheFiveHundredth) {
    open_tab();
    site.sections.clear();
    // One section per page makes 520 pages. The limit is no error: the finds of the first 500 are
    // saved and the last 20 pages are never read.
    for (int i = 0; i < 520; ++i) site.sections.push_back(Site::section("A" + std::to_string(i), {{"S", "2023-01-01"}}));
    site.has_select = false;
    site.page_size = 1;
    const Json done = run();
    EXPECT_EQ(done["stage"], "done");
    EXPECT_EQ(done["pagesVisited"], 500);
    EXPECT_EQ(done["importedCount"], 500);
    EXPECT_EQ(site.count("scrape"), 500);
}

TEST_F(LabsImportTest, AListThatFillsItselfIsWaitedForBehindItsSpinner) {
    open_tab();
    site.spinner_polls = 4;  // the readiness check and three hydration polls see only the spinner
    const Json done = run();
    EXPECT_EQ(done["stage"], "done");
    EXPECT_EQ(done["importedCount"], 10);
    // Four checks see the spinner and the fifth finds the list.
    EXPECT_EQ(site.count("ready"), 5);
    EXPECT_NE(log_text().find("labs import Step 2 SPA hydrated after"), std::string::npos);
}

TEST_F(LabsImportTest, AListThatLandsElsewhereIsAskedForOnceThroughThePage) {
    open_tab();
    site.lands_on = "https://labs.geocaching.com/home";  // the Lab site, but not the list: waits, no retry
    site.has_select = false;
    // After three minutes the wait gives up.
    const Json failed = run();
    EXPECT_EQ(failed["stage"], "error");
    EXPECT_EQ(failed["error"], browser::labs::kLabsListNotLoaded);
    // Counts the scripts that send the page to an address from within. This is the fallback for a
    // navigation that ended outside the Lab site.
    const auto assigns = [this] {
        const auto evals = site.page_evals();
        return std::count_if(evals.begin(), evals.end(),
                             [](const std::string& s) { return s.find("location.assign") != std::string::npos; });
    };
    EXPECT_EQ(assigns(), 0);

    t.host().clear_events();
    site.lands_on = "https://elsewhere.example/welcome?x=\"'</script>";
    const Json again = run();
    EXPECT_EQ(again["stage"], "error");
    // The first run left this count at 0, so the one call belongs to the second run: the fallback
    // is tried once and not repeated.
    EXPECT_EQ(assigns(), 1);
    const auto evals = site.page_evals();
    // The script must equal the one built from the list's address alone. The address the tab
    // landed on, with its quotes and closing tag, has no part in it.
    EXPECT_NE(std::find(evals.begin(), evals.end(),
                        browser::labs::location_assign_script("https://labs.geocaching.com/logs/index/" +
                                                              std::string(Site::kPublicId))),
              evals.end());
}

TEST_F(LabsImportTest, CancelEndsTheRunAtOnceAndWritesNothing) {
    open_tab();
    // The hook gets the name of the script and how often it has run. At the second scrape one page
    // has been read already, so there are finds in hand that must not be written.
    site.before_script = [&](const std::string& name, int n) {
        if (name == "scrape" && n == 2) {
            EXPECT_EQ(t.ok("gc_browser_cancel_labs_import"), Json());
        }
    };
    const Json cancelled = run();
    EXPECT_EQ(cancelled["stage"], "cancelled");
    EXPECT_EQ(stages().back(), "cancelled");
    // One status comes from the command at once, the other from the worker when it stops.
    EXPECT_EQ(stage_count("cancelled"), 2);
    EXPECT_EQ(stage_count("saving"), 0);
    EXPECT_TRUE(lab_rows().empty());
    EXPECT_EQ(t.ok("gc_browser_cancel_labs_import"), Json());  // nothing left to cancel
    EXPECT_NE(log_text().find("Found Adventure Labs import cancelled by user"), std::string::npos);
}

TEST_F(LabsImportTest, ACancelBeforeTheJobIsBoundDoesNoPageWork) {
    // No tab yet: the start page waits for the browser's first tab.
    clock->at_next_sleep = [this] { t.ok("gc_browser_cancel_labs_import"); };
    const Json cancelled = run();
    EXPECT_EQ(cancelled["stage"], "cancelled");
    EXPECT_TRUE(site.labels().empty());
    EXPECT_EQ(site.count("public_id"), 0);
}

TEST_F(LabsImportTest, WithoutATabTheJobWaitsForTheBrowsersFirstTab) {
    // Showing the browser creates its first tab. The job then uses that tab and opens none of its
    // own, so there is one label, and the list is loaded in tab 1.
    clock->at_next_sleep = [this] { t.ok("gc_browser_sync", {{"visible", true}, {"topOffset", 115}}); };
    const Json done = run();
    EXPECT_EQ(done["stage"], "done");
    EXPECT_EQ(site.labels(), (std::vector<std::string>{"gc-browser-tab-1"}));
    EXPECT_EQ(site.view("gc-browser-tab-1").url.rfind("https://labs.geocaching.com/logs/index/", 0), 0u);

    // And a browser that is never shown: the job gives up after 20 s.
    Harness never_shown;
    // The 20 seconds pass on the manual clock. No tab ever appears, so the run ends with an error
    // and not as cancelled.
    const Json failed = never_shown.run();
    EXPECT_EQ(failed["stage"], "error");
    EXPECT_EQ(failed["error"], browser::labs::kLabsTabNotBound);
}

TEST_F(LabsImportTest, TheProgramsEndStopsARunThatWaitsForTheSignIn) {
    open_tab();
    site.sign_in_after = 1000;  // the user never signs in
    site.before_script = [&](const std::string& name, int n) {
        // Taking the views away ends the run as "cancelled", not as an error, and the id is not
        // asked for a third time.
        if (name == "public_id" && n == 2) t.app().subsystem<BrowserState>().attach_views(nullptr);  // the shell shuts down
    };
    const Json ended = run();
    EXPECT_EQ(ended["stage"], "cancelled");
    EXPECT_EQ(site.count("public_id"), 2);
    EXPECT_TRUE(lab_rows().empty());
}

TEST_F(LabsImportTest, ClosingTheImportsTabEndsTheRun) {
    open_tab();
    site.before_script = [&](const std::string& name, int n) {
        // Tab 2 is the import's own; tab 1 from open_tab stays open. Losing the tab is an error,
        // unlike a cancel, and nothing of the page already read is saved.
        if (name == "scrape" && n == 2) t.ok("gc_browser_close_tab", {{"tabId", 2}});
    };
    const Json failed = run();
    EXPECT_EQ(failed["stage"], "error");
    EXPECT_EQ(failed["error"], "Der Browser-Tab wurde geschlossen.");
    EXPECT_TRUE(lab_rows().empty());
    // The same text goes to the error log, with the area in brackets before it.
    const std::string errors = read(t.data_dir() / "error.log");
    EXPECT_NE(errors.find("[browser.labs] Der Browser-Tab wurde geschlossen."), std::string::npos) << errors;
}

TEST_F(LabsImportTest, AnotherCollectionOpenedDuringTheRunIsLeftAlone) {
    open_tab();
    site.before_script = [&](const std::string& name, int n) {
        // Creating a collection also makes it the active one. The finds were meant for the
        // collection open at the start, so the run has to end with an error and not write them
        // into the new one.
        if (name == "scrape" && n == 1) t.ok("create_database", {{"name", "Andere"}});
    };
    const Json failed = run();
    EXPECT_EQ(failed["stage"], "error");
    EXPECT_EQ(failed["error"], browser::labs::kLabsCollectionSwitched);
    EXPECT_TRUE(lab_rows().empty());  // the other collection, now active
}

TEST_F(LabsImportTest, AStartThatFailsAfterOpeningEndsTheBannerAndEmptiesTheSlot) {
    open_tab();
    // Set only after open_tab, which has to add a view itself. From here on the failure hits the
    // import's own tab.
    site.fail.insert("add_view");
    const std::string error = t.err("gc_browser_start_labs_import");
    EXPECT_EQ(error.rfind("Browser-Tab konnte nicht erstellt werden: ", 0), 0u) << error;
    // "opening" is sent before the tab is made. If the failure sent no final status, the banner
    // would stay on the screen.
    EXPECT_EQ(stages(), (std::vector<std::string>{"opening", "error"}));
    EXPECT_EQ(statuses().back()["error"], error);
    // The slot holds the running job and is read under its mutex. After a failed start it must be
    // empty, or a job without a worker would seem to be running.
    auto& slot = t.app().subsystem<BrowserState>().labs_job();
    std::lock_guard lock(slot.mutex);
    EXPECT_FALSE(slot.value);
}

TEST_F(LabsImportTest, WithoutACollectionTheStartAnswersAndSendsNothing) {
    // The fixture has already created a collection, so this case needs an application of its own.
    TestApp empty;
    EXPECT_EQ(empty.err("gc_browser_start_labs_import"), kNoActiveDbLong);
    EXPECT_TRUE(empty.host().events_named(kStatus).empty());
    EXPECT_EQ(empty.ok("gc_browser_cancel_labs_import"), Json());
}

TEST_F(LabsImportTest, ANewStartReplacesTheRunningJob) {
    open_tab();
    bool restarted = false;
    site.before_script = [&](const std::string& name, int) {
        if (name == "scrape" && !restarted) {
            // Set before the command, because the new run scrapes too and comes through this hook;
            // otherwise it would start a third run.
            restarted = true;
            t.ok("gc_browser_start_labs_import");
        }
    };
    started = true;
    t.ok("gc_browser_start_labs_import");
    Json final_done;
    // Looks for "done" itself and does not use wait_final(), since the replaced run's line in the
    // log already makes finished() true while the new run is still working. It gives up after 2000
    // steps of 5 ms.
    for (int i = 0; i < 2000 && final_done.is_null(); ++i) {
        for (const auto& s : statuses())
            if (s["stage"] == "done") final_done = s;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(final_done["importedCount"], 10);
    // No cancel command was sent, so the immediate status is absent and only the worker's own
    // report counts. Ten rows in the end mean that the replaced run saved nothing.
    EXPECT_EQ(stage_count("cancelled"), 1);  // the replaced run's own end
    EXPECT_EQ(lab_rows().size(), 10u);
}

}  // namespace
}  // namespace sorvane::testing
