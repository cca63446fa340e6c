// The browser's tabs through the real dispatch, with the shell's views faked:
// the first tab, layout and hiding, new tabs, selecting and closing orders,
// the 15-tab rule, open pages found again, presets, new windows, page loads
// and the commands' argument checks and texts.
#include "browser/browser_log.h"
#include "browser/tab_operations.h"
#include "browser/tabs.h"
#include "fake_tab_views.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace sorvane::testing {
namespace {

using browser::PageLoadEvent;

// The arguments of gc_browser_sync, which the interface sends to say whether the browser shows and
// how far from the top it begins.
Json sync(bool visible, double top) { return Json{{"visible", visible}, {"topOffset", top}}; }

// The state keeps a plain pointer to the fake views. `views` is declared after `t` and therefore
// destroyed first, so the destructor detaches it; otherwise the app would shut down holding a
// pointer to a destroyed object.
struct BrowserTabsTest : ::testing::Test {
    BrowserTabsTest() { t.app().subsystem<BrowserState>().attach_views(&views); }
    ~BrowserTabsTest() override { t.app().subsystem<BrowserState>().attach_views(nullptr); }

    // What the interface was last told about the tabs. Most checks go through this event and not
    // through the state, so a change that is made but not announced fails the test too. It leaves
    // early without events, as back() needs at least one.
    Json last_tabs_event() {
        auto events = t.host().events_named(browser::kTabsChangedEvent);
        EXPECT_FALSE(events.empty());
        if (events.empty()) return Json();
        EXPECT_EQ(events.back().target, "main");
        return events.back().payload;
    }
    // The ids in the order of the tab strip, so comparing them checks positions as well.
    std::vector<uint64_t> tab_ids() {
        const Json event = last_tabs_event();
        std::vector<uint64_t> ids;
        for (const auto& tab : event["tabs"]) ids.push_back(tab["id"].get<uint64_t>());
        return ids;
    }
    Json active_id() { return last_tabs_event()["activeTabId"]; }
    // Pages are numbered from 0: after a first tab, open_tabs(14) leaves page13 in the fifteenth.
    void open_tabs(int n) {
        for (int i = 0; i < n; ++i) t.ok("gc_browser_new_tab", {{"url", "https://example.org/page" + std::to_string(i)}});
    }
    std::string log_text() {
        std::ifstream in(t.app().subsystem<BrowserState>().debug_log());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // For work that goes on after the call that started it has returned, such as resizes and new
    // windows. Polls for at least two seconds (400 times 5 ms) and looks once more at the end, so
    // a change during the last sleep still counts.
    template <typename F>
    bool eventually(F condition) {
        for (int i = 0; i < 400; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }

    TestApp t;
    FakeTabViews views;
};

TEST_F(BrowserTabsTest, FirstVisibleSyncOpensTabOneOnTheStartPage) {
    EXPECT_EQ(t.ok("gc_browser_sync", sync(true, 115)), Json());
    const Json event = last_tabs_event();
    // Compared as text, which also pins the order of the fields and that unknown values are sent
    // as null instead of being left out.
    EXPECT_EQ(event.dump(), R"({"tabs":[{"id":1,"url":"https://www.geocaching.com/","title":"geocaching.com",)"
                            R"("loading":true,"hasGpxDownload":false,"quickAddKind":null,"gcCode":null}],"activeTabId":1})");
    const auto view = views.view("gc-browser-tab-1");
    EXPECT_EQ(view.url, "https://www.geocaching.com/");
    EXPECT_DOUBLE_EQ(view.rect.y, 115);
    EXPECT_DOUBLE_EQ(view.rect.width, 1200);
    // The fake window is 1200 x 800 at scale 1, so the page gets 800 - 115 = 685.
    EXPECT_DOUBLE_EQ(view.rect.height, 685);
    // The interface's own view shrinks to the strip above the page. Its automatic resizing must be
    // off meanwhile, or the next change of the window would stretch it over the page again.
    EXPECT_DOUBLE_EQ(views.main_bounds.height, 115);
    EXPECT_FALSE(views.main_auto_resize);
    EXPECT_EQ(views.top_view(), "gc-browser-tab-1");
    EXPECT_NE(log_text().find("apply_layout visible=true top_offset=115.0 win=1200.0x800.0"), std::string::npos);
}

TEST_F(BrowserTabsTest, HidingStacksTabsBelowTheInterfaceAndShowingBringsTheSameTabBack) {
    t.ok("gc_browser_sync", sync(true, 115));
    // Drops the event of the first tab, so that the last check sees just what hiding and showing
    // send: nothing, because the list of tabs stays the same.
    t.host().clear_events();
    t.ok("gc_browser_sync", sync(false, 115));
    EXPECT_EQ(views.top_view(), "");
    EXPECT_TRUE(views.main_auto_resize);
    EXPECT_DOUBLE_EQ(views.main_bounds.height, 800);
    EXPECT_TRUE(views.has_view("gc-browser-tab-1"));  // hidden, never closed
    t.ok("gc_browser_sync", sync(true, 90));
    EXPECT_EQ(views.top_view(), "gc-browser-tab-1");
    // The fake records the calls made on a view after its creation; an empty list means that the
    // page kept its content and position while hidden.
    EXPECT_TRUE(views.view("gc-browser-tab-1").calls.empty());  // not reloaded
    EXPECT_DOUBLE_EQ(views.view("gc-browser-tab-1").rect.y, 90);
    EXPECT_TRUE(t.host().events_named(browser::kTabsChangedEvent).empty());
}

TEST_F(BrowserTabsTest, AResizeLaysTheVisibleBrowserOutAgain) {
    t.ok("gc_browser_sync", sync(true, 115));
    // Scale, width and height in window pixels: 1800 x 1400 at scale 2 is 900 x 700 for the
    // layout. The top offset of 115 comes from the last sync, as a resize brings none of its own.
    views.size = {2.0, 1800, 1400};
    browser::relayout_after_resize(t.app());
    ASSERT_TRUE(eventually([&] { return views.view("gc-browser-tab-1").rect.width == 900; }));
    EXPECT_DOUBLE_EQ(views.view("gc-browser-tab-1").rect.height, 700 - 115);
    EXPECT_DOUBLE_EQ(views.main_bounds.width, 900);
}

TEST_F(BrowserTabsTest, ABurstOfResizesIsFoldedIntoFewLayouts) {
    t.ok("gc_browser_sync", sync(true, 115));
    // Layouts are counted by their lines in the debug log; the search restarts one character
    // behind each hit.
    auto layouts = [&] {
        const std::string log = log_text();
        std::size_t n = 0;
        for (auto at = log.find("apply_layout"); at != std::string::npos; at = log.find("apply_layout", at + 1)) ++n;
        return n;
    };
    // The sync above has laid out once already, so the difference is what counts.
    const std::size_t before = layouts();
    {
        // While a sync holds the lock, 50 resizes come in: one layout waits for all of them.
        std::lock_guard hold(t.app().subsystem<BrowserState>().tab_ops_lock());
        views.size = {1.0, 1000, 600};
        // These calls must return while this very thread holds the lock, so they may not wait for
        // it themselves; doing so would block the test for good. No layout can finish before the
        // block ends, by which time the 50 requests are in.
        for (int i = 0; i < 50; ++i) browser::relayout_after_resize(t.app());
    }
    ASSERT_TRUE(eventually([&] { return views.view("gc-browser-tab-1").rect.width == 1000; }));
    // The width is right after the first layout, so a surplus second one would go unnoticed
    // without this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(layouts() - before, 1u);
    EXPECT_DOUBLE_EQ(views.view("gc-browser-tab-1").rect.height, 600 - 115);
    // Hidden, a resize lays nothing out.
    t.ok("gc_browser_sync", sync(false, 115));
    const std::size_t hidden = layouts();
    browser::relayout_after_resize(t.app());
    // Nothing is expected to change, so there is no condition to poll for; the pause gives an
    // unwanted layout time to show up in the log.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(layouts(), hidden);
}

TEST_F(BrowserTabsTest, PendingUrlAndWaitingJobsGoToTheFirstTab) {
    t.ok("gc_browser_open_url", {{"url", "https://www.geocaching.com/geocache/GC12345?x=1"}});
    // Opening an address while the browser has never been shown creates no view. The address is
    // kept and replaces the start page when the first sync makes tab 1.
    EXPECT_TRUE(views.labels().empty());
    // Both jobs start without a tab id, which is what marks them as waiting for a tab.
    t.app().subsystem<BrowserState>().pq_job().value = PqImportJob{};
    t.app().subsystem<BrowserState>().pgc_job().value = PgcImportJob{};
    t.ok("gc_browser_sync", sync(true, 115));
    EXPECT_EQ(views.view("gc-browser-tab-1").url, "https://www.geocaching.com/geocache/GC12345?x=1");
    EXPECT_EQ(last_tabs_event()["tabs"][0]["gcCode"], "GC12345");
    EXPECT_EQ(t.app().subsystem<BrowserState>().pq_job().value->tab_id, 1u);
    EXPECT_EQ(t.app().subsystem<BrowserState>().pgc_job().value->tab_id, 1u);
    const std::string log = log_text();
    EXPECT_NE(log.find("bound pending PQ import job to initial tab=1"), std::string::npos);
    EXPECT_NE(log.find("bound pending PGC import job to initial tab=1"), std::string::npos);
    // The view received the address with its query, the log must not: the two checks together show
    // that the shortening touches the log line alone.
    EXPECT_EQ(log.find("x=1"), std::string::npos);
}

TEST_F(BrowserTabsTest, ANewProjectGcTabTakesAWaitingProjectGcJob) {
    t.ok("gc_browser_sync", sync(true, 115));
    t.app().subsystem<BrowserState>().pgc_job().value = PgcImportJob{};
    t.ok("gc_browser_new_tab", {{"url", "https://www.geocaching.com/"}});
    // A tab on another site leaves the job waiting. It has used id 2, so the matching tab below is
    // number 3.
    EXPECT_FALSE(t.app().subsystem<BrowserState>().pgc_job().value->tab_id);
    t.ok("gc_browser_new_tab", {{"url", "https://project-gc.com/User/VirtualGPS"}});
    EXPECT_EQ(t.app().subsystem<BrowserState>().pgc_job().value->tab_id, 3u);
}

TEST_F(BrowserTabsTest, NewTabsWhileHiddenStayBelowTheInterface) {
    t.ok("gc_browser_new_tab", {{"url", nullptr}});
    EXPECT_EQ(views.view("gc-browser-tab-1").url, "https://www.geocaching.com/");
    // No sync has told the top offset yet, so the view is placed with the fallback value.
    EXPECT_DOUBLE_EQ(views.view("gc-browser-tab-1").rect.y, browser::kFallbackTopOffset);
    EXPECT_EQ(views.top_view(), "");
    // The tab is the active one although it lies below the interface; a later sync can show it
    // without choosing again.
    EXPECT_EQ(active_id(), 1);
    // A blank address opens a tab like null does, whereas gc_browser_open_url answers the same
    // text with an error.
    t.ok("gc_browser_new_tab", {{"url", "   "}});
    EXPECT_EQ(tab_ids(), (std::vector<uint64_t>{1, 2}));
}

TEST_F(BrowserTabsTest, SelectingAndClosingOrders) {
    struct Case {
        const char* name;
        uint64_t select;  // 0: leave the last opened active
        uint64_t close;
        std::vector<uint64_t> tabs;
        uint64_t active;
    } cases[] = {
        {"active second of three: the third", 2, 2, {1, 3}, 3},
        {"active last of three: the new last", 3, 3, {1, 2}, 2},
        {"active first of three: its right neighbour", 1, 1, {2, 3}, 2},
        {"an inactive tab: the active one stays", 1, 3, {1, 2}, 1},
        {"an id no tab has: nothing changes", 2, 99, {1, 2, 3}, 2},
    };
    for (const auto& c : cases) {
        // A fresh app for each case, because ids are never given twice: only so are the three tabs
        // numbered 1, 2 and 3 in every row.
        TestApp app;
        FakeTabViews fake;
        app.app().subsystem<BrowserState>().attach_views(&fake);
        app.ok("gc_browser_sync", sync(true, 115));
        app.ok("gc_browser_new_tab", {{"url", "https://example.org/2"}});
        app.ok("gc_browser_new_tab", {{"url", "https://example.org/3"}});
        app.ok("gc_browser_select_tab", {{"tabId", c.select}});
        EXPECT_EQ(fake.top_view(), "gc-browser-tab-" + std::to_string(c.select)) << c.name;
        app.ok("gc_browser_close_tab", {{"tabId", c.close}});
        const Json event = app.host().events_named(browser::kTabsChangedEvent).back().payload;
        std::vector<uint64_t> ids;
        for (const auto& tab : event["tabs"]) ids.push_back(tab["id"].get<uint64_t>());
        // Tabs and active id are read from the event, the top view from the fake, so the announced
        // tab and the one in front cannot drift apart unseen. Closing 2 of {1, 2, 3} leaves {1, 3}
        // with 3 active and its view on top.
        EXPECT_EQ(ids, c.tabs) << c.name;
        EXPECT_EQ(event["activeTabId"], c.active) << c.name;
        EXPECT_EQ(fake.top_view(), "gc-browser-tab-" + std::to_string(c.active)) << c.name;
        if (c.close != 99) EXPECT_FALSE(fake.has_view("gc-browser-tab-" + std::to_string(c.close))) << c.name;
        // The fake goes out of scope before the app, so it is detached first, as in the fixture's
        // destructor.
        app.app().subsystem<BrowserState>().attach_views(nullptr);
    }
}

TEST_F(BrowserTabsTest, TheOnlyTabIsNeverClosedAndIdsAreNeverReused) {
    t.ok("gc_browser_sync", sync(true, 115));
    // Closing the single tab is answered without an error and simply does nothing.
    t.ok("gc_browser_close_tab", {{"tabId", 1}});
    EXPECT_TRUE(views.has_view("gc-browser-tab-1"));
    open_tabs(2);
    t.ok("gc_browser_close_tab", {{"tabId", 3}});
    // Tab 3 was the newest and is gone, yet the next one is 4. Events and page calls name tabs by
    // id, so a reused number could reach the wrong page.
    t.ok("gc_browser_new_tab", {{"url", nullptr}});
    EXPECT_EQ(tab_ids(), (std::vector<uint64_t>{1, 2, 4}));
    EXPECT_NE(log_text().find("closing tab id=3 label=gc-browser-tab-3"), std::string::npos);
}

TEST_F(BrowserTabsTest, ClosingTheTabOfAProjectGcJobEndsTheJob) {
    t.ok("gc_browser_sync", sync(true, 115));
    open_tabs(1);
    std::vector<uint64_t> ended;
    // The hook gets the job with its tab id still set, although the state no longer holds the job
    // after the closing.
    t.app().subsystem<BrowserState>().hooks().pgc_job_closed = [&](App&, const PgcImportJob& job) { ended.push_back(*job.tab_id); };
    t.app().subsystem<BrowserState>().pgc_job().value = PgcImportJob{2, 7};
    t.app().subsystem<BrowserState>().pq_job().value = PqImportJob{};
    // Both jobs are bound to tab 2, so the different outcomes below come from the kind of job and
    // not from the tab.
    t.app().subsystem<BrowserState>().pq_job().value->tab_id = 2;
    t.ok("gc_browser_close_tab", {{"tabId", 2}});
    EXPECT_EQ(ended, std::vector<uint64_t>{2});
    EXPECT_FALSE(t.app().subsystem<BrowserState>().pgc_job().value);
    EXPECT_TRUE(t.app().subsystem<BrowserState>().pq_job().value);  // left alone
}

TEST_F(BrowserTabsTest, FifteenTabsAtMostTheSixteenthLoadsInTheActiveTab) {
    t.ok("gc_browser_sync", sync(true, 115));
    // With the tab from the sync this makes 15, the most there can be.
    open_tabs(14);
    const uint64_t active = active_id().get<uint64_t>();
    // The page seen before must not linger in the record.
    browser::handle_page_load(t.app(), active, "https://example.org/page13", PageLoadEvent::Finished);
    EXPECT_FALSE(last_tabs_event()["tabs"][14]["loading"].get<bool>());
    t.ok("gc_browser_new_tab", {{"url", "https://www.geocaching.com/geocache/GC777"}});
    const Json event = last_tabs_event();
    EXPECT_EQ(event["tabs"].size(), 15u);
    EXPECT_EQ(event["activeTabId"], active);
    const Json& tab = event["tabs"][14];
    EXPECT_EQ(tab["url"], "https://www.geocaching.com/geocache/GC777");
    EXPECT_TRUE(tab["loading"].get<bool>());
    EXPECT_EQ(tab["gcCode"], "GC777");
    // The existing view is sent to the new address and no view 16 is made. The record takes the
    // address, the code and the loading mark at once, without waiting for a page event.
    EXPECT_EQ(views.view("gc-browser-tab-15").calls.back(), "navigate https://www.geocaching.com/geocache/GC777");
    EXPECT_FALSE(views.has_view("gc-browser-tab-16"));
}

TEST_F(BrowserTabsTest, AnOpenListingIsSelectedWhateverItsAddressForm) {
    t.ok("gc_browser_sync", sync(true, 115));
    t.ok("gc_browser_new_tab", {{"url", "https://www.geocaching.com/geocache/GC1ABC_a-cache"}});
    t.ok("gc_browser_new_tab", {{"url", "https://example.org/other"}});
    // Another host and lower case, but the same code GC1ABC as in tab 2, so the open listing is
    // brought to the front instead of being loaded twice.
    t.ok("gc_browser_open_url", {{"url", "https://coord.info/gc1abc"}});
    EXPECT_EQ(tab_ids().size(), 3u);
    EXPECT_EQ(active_id(), 2);
    EXPECT_EQ(views.top_view(), "gc-browser-tab-2");
    EXPECT_TRUE(views.view("gc-browser-tab-2").calls.empty());  // not reloaded
    // Without a code in the address, the normal form is compared, in which scheme and host are
    // lower case.
    t.ok("gc_browser_open_url", {{"url", "HTTPS://EXAMPLE.ORG/other"}});
    EXPECT_EQ(active_id(), 3);  // the same address, ignoring letter case of scheme and host
    t.ok("gc_browser_open_url", {{"url", "https://example.org/new"}});
    EXPECT_EQ(tab_ids().size(), 4u);
    EXPECT_EQ(active_id(), 4);
}

TEST_F(BrowserTabsTest, PresetsLoadInTheActiveTabOrWaitForTheFirst) {
    // No tab exists yet, so the preset waits like an opened address does and becomes the page of
    // the first tab.
    t.ok("gc_browser_open_preset", {{"site", "project-gc"}});
    t.ok("gc_browser_sync", sync(true, 115));
    EXPECT_EQ(views.view("gc-browser-tab-1").url, "https://project-gc.com/");
    t.ok("gc_browser_open_preset", {{"site", "geocaching"}});
    EXPECT_EQ(views.view("gc-browser-tab-1").calls.back(), "navigate https://www.geocaching.com/");
    // Site names are matched exactly; another letter case makes the name unknown.
    EXPECT_EQ(t.err("gc_browser_open_preset", {{"site", "Project-GC"}}), "Unbekannte Webseite: Project-GC");
}

TEST_F(BrowserTabsTest, ReloadBackAndForwardActOnTheActiveTab) {
    EXPECT_EQ(t.ok("gc_browser_reload"), Json());  // no tab yet: nothing to do
    t.ok("gc_browser_sync", sync(true, 115));
    t.ok("gc_browser_reload");
    t.ok("gc_browser_go_back");
    t.ok("gc_browser_go_forward");
    EXPECT_EQ(views.view("gc-browser-tab-1").calls,
              (std::vector<std::string>{"reload", "eval window.history.back();", "eval window.history.forward();"}));
    // The fake refuses the operations named here with "<name> refused", which the command puts
    // behind its own text. Back and forward both run as scripts in the page, so one entry makes
    // both fail.
    views.fail = {"reload", "eval_script"};
    EXPECT_EQ(t.err("gc_browser_reload"), "Neu laden fehlgeschlagen: reload refused");
    EXPECT_EQ(t.err("gc_browser_go_back"), "Zurück-Navigation fehlgeschlagen: eval_script refused");
    EXPECT_EQ(t.err("gc_browser_go_forward"), "Vorwärts-Navigation fehlgeschlagen: eval_script refused");
}

TEST_F(BrowserTabsTest, NewWindowRequestsBecomeTabsOnlyForWebAddresses) {
    t.ok("gc_browser_sync", sync(true, 115));
    // A copy of the callbacks the browser gave to the view; calling them plays the part of the
    // page.
    const auto handlers = views.view("gc-browser-tab-1").handlers;
    handlers.new_window("mailto:someone@example.org");
    handlers.new_window("https://example.org/popup");
    // The mail address was asked for first, so a tab made from it would have taken id 2. That tab
    // 2 holds the popup's address shows that the first request used up no id.
    ASSERT_TRUE(eventually([&] { return views.has_view("gc-browser-tab-2"); }));
    EXPECT_EQ(views.view("gc-browser-tab-2").url, "https://example.org/popup");
    EXPECT_EQ(views.top_view(), "gc-browser-tab-2");
    EXPECT_FALSE(views.has_view("gc-browser-tab-3"));
    // The request is logged even though no tab comes of it.
    EXPECT_NE(log_text().find("tab=1 on_new_window url=mailto:someone@example.org"), std::string::npos);
}

TEST_F(BrowserTabsTest, PageLoadsAndTitlesUpdateTheRecord) {
    t.ok("gc_browser_sync", sync(true, 115));
    const auto handlers = views.view("gc-browser-tab-1").handlers;
    handlers.page_load("https://www.geocaching.com/geocache/GC55", PageLoadEvent::Started);
    // The start of a load already sets the address and the code, so the interface can show them
    // before the page is there.
    Json tab = last_tabs_event()["tabs"][0];
    EXPECT_TRUE(tab["loading"].get<bool>());
    EXPECT_EQ(tab["gcCode"], "GC55");
    handlers.title_changed("GC55 A Cache");
    // A title of this form must not replace the visible one: the record still has the title set
    // before it when the load is finished.
    handlers.title_changed("__SRVN_FAV__:12|1");
    handlers.page_load("https://www.geocaching.com/geocache/GC55", PageLoadEvent::Finished);
    tab = last_tabs_event()["tabs"][0];
    EXPECT_FALSE(tab["loading"].get<bool>());
    EXPECT_EQ(tab["title"], "GC55 A Cache");
}

TEST_F(BrowserTabsTest, CommandErrorsAnswerTheirTexts) {
    struct Case {
        const char* command;
        Json args;
        const char* want;
    } cases[] = {
        {"gc_browser_open_url", {{"url", "   "}}, "Ungültige Ziel-URL: relative URL without a base"},
        {"gc_browser_open_url", {{"url", "ftp://example.org/"}}, "Es werden nur http- und https-URLs unterstützt."},
        {"gc_browser_new_tab", {{"url", "javascript:alert(1)"}}, "Es werden nur http- und https-URLs unterstützt."},
        {"gc_browser_new_tab", {{"url", "http://"}}, "Ungültige Ziel-URL: empty host"},
        {"gc_browser_open_preset", {{"site", "labs"}}, "Unbekannte Webseite: labs"},
    };
    // The address is checked before a view is needed, so no tab has to be open for these answers.
    // The two commands give the same text for a scheme that is not allowed.
    for (const auto& c : cases) EXPECT_EQ(t.err(c.command, c.args), c.want) << c.command << " " << c.args.dump();
    // An id sent as text is refused, not converted. Just the name of the field is looked for, so
    // the rest of the wording is free to change.
    EXPECT_NE(t.err("gc_browser_close_tab", {{"tabId", "1"}}).find("`tabId`"), std::string::npos);
    EXPECT_NE(t.err("gc_browser_sync", {{"visible", true}}).find("`topOffset`"), std::string::npos);
}

TEST_F(BrowserTabsTest, WithoutAMainWindowTheBrowserAnswersSoAndLogsIt) {
    views.main_window = false;
    EXPECT_EQ(t.err("gc_browser_sync", sync(true, 115)), "Hauptfenster nicht gefunden.");
    EXPECT_EQ(t.err("gc_browser_new_tab", {{"url", nullptr}}), "Hauptfenster nicht gefunden.");
    EXPECT_NE(log_text().find("gc_browser_sync error: Hauptfenster nicht gefunden."), std::string::npos);
    // The wish to be visible is stored before the layout is tried, so it outlives the failure.
    EXPECT_TRUE(t.app().subsystem<BrowserState>().layout_snapshot().visible);  // the request is kept for the next resize
}

TEST_F(BrowserTabsTest, AFailedCreationLeavesNoRecordAndUsesUpItsId) {
    views.fail = {"add_view"};
    EXPECT_EQ(t.err("gc_browser_sync", sync(true, 115)), "Browser-Tab konnte nicht erstellt werden: add_view refused");
    // The record must not stay behind without a view, or the next sync would take the tab for
    // existing and never create it.
    EXPECT_FALSE(browser::active_tab(t.app().subsystem<BrowserState>()));
    views.fail.clear();
    t.ok("gc_browser_sync", sync(true, 115));
    // The failed try has consumed id 1, so the second sync makes tab 2.
    EXPECT_EQ(tab_ids(), std::vector<uint64_t>{2});
    // The tab now exists, so a sync gets past the creation. Each assignment replaces the whole
    // list of refused operations, which lets one step fail at a time and shows that each has its
    // own text.
    views.fail = {"show"};
    EXPECT_EQ(t.err("gc_browser_sync", sync(true, 115)), "Browser konnte nicht eingeblendet werden: show refused");
    views.fail = {"set_bounds"};
    EXPECT_EQ(t.err("gc_browser_sync", sync(true, 115)), "Browser-Größe konnte nicht gesetzt werden: set_bounds refused");
    views.fail = {"main_inner_size"};
    EXPECT_EQ(t.err("gc_browser_sync", sync(true, 115)), "Fenstergröße konnte nicht gelesen werden: main_inner_size refused");
}

TEST_F(BrowserTabsTest, OverlappingSyncsApplyOneAfterTheOther) {
    t.ok("gc_browser_sync", sync(true, 115));
    std::vector<std::future<CallResult>> calls;
    // Even calls show the browser and odd ones hide it, with offsets from 100 to 107. Which one
    // comes last is not fixed, so the final layout is not checked, just that each call succeeds
    // and that no second first tab appears.
    for (int i = 0; i < 8; ++i) calls.push_back(t.call_async("gc_browser_sync", sync(i % 2 == 0, 100 + i)));
    for (auto& c : calls) EXPECT_TRUE(c.get().ok);
    EXPECT_EQ(tab_ids(), std::vector<uint64_t>{1});
}

}  // namespace
}  // namespace sorvane::testing
