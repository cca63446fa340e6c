// The page scripts' messages through a tab's own handler, on a real collection
// file: the tab record, favourite points and notes written with their events,
// the note rule that keeps the user's own note, the profile event, the
// new-tab hook, sites that may not speak, and the injections after a load.
#include "browser/browser_log.h"
#include "browser/page_scripts.h"
#include "browser/tabs.h"
#include "fake_tab_views.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace sorvane::testing {
namespace {

using browser::PageLoadEvent;

constexpr const char* kListing = "https://www.geocaching.com/geocache/GC1A2B";

struct PageScrapesTest : ::testing::Test {
    PageScrapesTest() {
        t.app().subsystem<BrowserState>().attach_views(&views);
        t.ok("create_database", {{"name", "Touren"}});
        // The rows cover a stored count, a NULL note, a note of the user's own and a note of
        // blanks. The guard keeps the state lock until the constructor ends.
        auto g = t.app().state().lock();
        g->connection->exec(
            "INSERT INTO caches (gc_code, name, lat, lon, favorite_points, personal_note) VALUES "
            "('gc1a2b', 'Klein', 1, 1, 3, NULL), ('GC2000', 'Mit Notiz', 1, 1, NULL, 'Meine eigene Notiz'), "
            "('GC3000', 'Leere Notiz', 1, 1, NULL, '  ')");
    }
    // Members are destroyed in reverse order, so `views` goes before `t`; without the detach the
    // app would hold a pointer to a destroyed object while it shuts down.
    ~PageScrapesTest() override { t.app().subsystem<BrowserState>().attach_views(nullptr); }

    void open_tab(const std::string& url = kListing) { t.ok("gc_browser_new_tab", {{"url", url}}); }
    void send(const std::string& message, const std::string& url = kListing, int tab = 1) {
        // The url is the page that speaks, and it may differ from the address the tab was opened
        // with.
        const auto handlers = views.view("gc-browser-tab-" + std::to_string(tab)).handlers;
        handlers.page_message(url, message);
    }
    void scan(const std::string& payload, const std::string& url = kListing) { send("__SRVN_PAGE__:" + payload, url); }
    void save_settings(bool favorites, bool notes, bool dismiss_name = false, bool dismiss_home = false) {
        t.ok("save_app_settings", {{"settings",
                                    {{"language", "de"},
                                     {"theme", "dark"},
                                     {"scrapeFavoritePoints", favorites},
                                     {"scrapePersonalNote", notes},
                                     {"gcProfileSyncDismissedName", dismiss_name},
                                     {"gcProfileSyncDismissedHome", dismiss_home}}}});
    }
    // Gives null for a code without a row, else [points, note] with SQL NULL as JSON null.
    Json row(const std::string& code) {
        auto g = t.app().state().lock();
        auto stmt = g->connection->prepare("SELECT favorite_points, personal_note FROM caches WHERE gc_code = ?1");
        stmt.bind(1, code);
        if (!stmt.step()) return Json();
        return Json{stmt.is_null(0) ? Json() : Json(stmt.get_int(0)), stmt.is_null(1) ? Json() : Json(stmt.get_text(1))};
    }
    // Lets the updates started on the blocking pool run; each holds the lock for its work.
    void settle() {
        // The pause gives the pool time to take up the updates; taking the lock then waits for one
        // still at work. Checks that nothing was written depend on this too.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        auto g = t.app().state().lock();
    }
    std::vector<Json> events(const char* name) {
        std::vector<Json> out;
        for (const auto& e : t.host().events_named(name)) out.push_back(e.payload);
        return out;
    }
    Json tab_record() { return t.host().events_named(browser::kTabsChangedEvent).back().payload["tabs"][0]; }

    TestApp t;
    FakeTabViews views;
};

TEST_F(PageScrapesTest, AListingPutsItsFieldsOnTheTabAndWritesItsPoints) {
    open_tab();
    scan("1.234|GC1A2B|cache|");
    // Read before settle(): the handler itself puts the fields on the tab, and the database write
    // is what runs later.
    const Json tab = tab_record();
    EXPECT_EQ(tab["gcCode"], "GC1A2B");
    EXPECT_EQ(tab["quickAddKind"], "cache");
    EXPECT_EQ(tab["hasGpxDownload"], true);
    settle();
    // The stored code differs in case: the update and the event use it.
    EXPECT_EQ(row("gc1a2b")[0], 1234);
    const auto updated = events("gc-cache-favorites-updated");
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].dump(), R"({"gcCode":"gc1a2b","favoritePoints":1234})");
    EXPECT_EQ(browser::active_tab_favorite_points(t.app().subsystem<BrowserState>())->favorite_points, 1234);
    // The same count again writes nothing and sends nothing.
    scan("1.234|GC1A2B|cache|x");
    settle();
    EXPECT_EQ(events("gc-cache-favorites-updated").size(), 1u);
}

TEST_F(PageScrapesTest, PointsStayWhenTheSettingIsOffOrTheCacheIsUnknown) {
    save_settings(false, false);
    open_tab();
    scan("99|GC1A2B|cache|");
    scan("99|GC9999|cache|");
    settle();
    EXPECT_EQ(row("gc1a2b")[0], 3);
    EXPECT_TRUE(events("gc-cache-favorites-updated").empty());
}

TEST_F(PageScrapesTest, ANoteFillsOnlyAnEmptyNote) {
    save_settings(true, true);
    open_tab();
    scan("|GC1A2B||%20Vom%20Listing%20%C3%A4%20");  // NULL note: filled
    scan("|GC2000||Von%20der%20Seite", kListing);   // the user's own note: kept
    scan("|GC3000||Aufgef%C3%BCllt");                // blank note: filled
    settle();
    EXPECT_EQ(row("gc1a2b")[1], "Vom Listing \u00E4");
    EXPECT_EQ(row("GC2000")[1], "Meine eigene Notiz");
    EXPECT_EQ(row("GC3000")[1], "Aufgef\u00FCllt");
    auto notes = events("gc-cache-personal-note-updated");
    ASSERT_EQ(notes.size(), 2u);
    // The two updates may finish in either order on the pool. Sorting by text fixes it, and the
    // upper-case "GC3000" comes ahead of "gc1a2b" in byte order.
    std::sort(notes.begin(), notes.end(), [](const Json& a, const Json& b) { return a.dump() < b.dump(); });
    EXPECT_EQ(notes[0].dump(), R"({"gcCode":"GC3000","personalNote":"Aufgefüllt"})");
    EXPECT_EQ(notes[1].dump(), R"({"gcCode":"gc1a2b","personalNote":"Vom Listing ä"})");
}

TEST_F(PageScrapesTest, ANoteTheScannerHadToCutIsNeverWritten) {
    save_settings(true, true);
    open_tab();
    // A note of 2000 characters may be the start of a longer one that the scanner cut. Were it
    // written, the note would no longer be empty, and the rule of filling only empty notes would
    // keep the full text out later.
    scan("|GC1A2B||" + std::string(2000, 'a'));
    settle();
    EXPECT_EQ(row("gc1a2b")[1], Json());
    EXPECT_EQ(tab_record()["gcCode"], "GC1A2B");  // the tab still knows the page
}

TEST_F(PageScrapesTest, NoNoteWithTheSettingOffThoughTheTabKeepsIt) {
    open_tab();  // scrapePersonalNote is off by default
    scan("|GC1A2B||Hallo");
    settle();
    EXPECT_EQ(row("gc1a2b")[1], Json());
    std::lock_guard lock(t.app().subsystem<BrowserState>().tabs().mutex);
    EXPECT_EQ(t.app().subsystem<BrowserState>().tabs().value.tabs[0].note_snapshot->note, "Hallo");
}

TEST_F(PageScrapesTest, OtherHostsCannotSpeakForTheSite) {
    save_settings(true, true);
    open_tab("https://evil.example/geocache/GC1A2B");
    const std::string evil = "https://evil.example/geocache/GC1A2B";
    send("777|GC1A2B|cache|Gef%C3%A4lscht", evil);
    send(R"(__SRVN_USER_PROFILE__:{"username":"Mallory","homeLat":1,"homeLon":2})", evil);
    send("__SRVN_PAGE__:777|GC1A2B|cache|Gef%C3%A4lscht", evil);
    // This host merely begins with the site's name and belongs to evil.example, so comparing the
    // beginning would not be enough.
    send("__SRVN_PAGE__:777|GC1A2B|cache|x", "https://www.geocaching.com.evil.example/");
    send("__SRVN_PGC__:clicked_vgps|1", evil);
    settle();
    EXPECT_EQ(row("gc1a2b")[0], 3);
    EXPECT_EQ(row("gc1a2b")[1], Json());
    EXPECT_TRUE(events("gc-browser-user-profile").empty());
    // A subdomain of the site counts.
    send("__SRVN_PAGE__:8|GC1A2B|cache|", "https://m.geocaching.com/x");
    settle();
    EXPECT_EQ(row("gc1a2b")[0], 8);
}

TEST_F(PageScrapesTest, ProfilesAreCheckedAndSent) {
    open_tab();
    const std::string search = "https://www.geocaching.com/play/search";
    send(R"(__SRVN_USER_PROFILE__:{"username":"   ","homeLat":0,"homeLon":0})", search);
    send(R"(__SRVN_USER_PROFILE__:[1])", search);
    EXPECT_TRUE(events("gc-browser-user-profile").empty());
    send(R"(__SRVN_USER_PROFILE__:{"username":"   ","homeLat":0.5,"homeLon":0})", search);
    // Name and home are judged apart: latitude 95 is out of range and drops the home, yet the name
    // is still sent.
    send(R"(__SRVN_USER_PROFILE__:{"username":" Anna ","homeLat":95,"homeLon":0})", search);
    // No settle() is needed here, as profile events leave before the handler returns.
    const auto sent = events("gc-browser-user-profile");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].dump(), R"({"username":null,"homeLat":0.5,"homeLon":0.0})");
    EXPECT_EQ(sent[1].dump(), R"({"username":"Anna","homeLat":null,"homeLon":null})");
}

TEST_F(PageScrapesTest, TheHookOpensAtMostOneTabASecond) {
    // The manual clock stands still until advance(), so the messages below share one instant
    // however slowly the test runs.
    auto clock = std::make_shared<browser::ManualClock>();
    t.app().subsystem<BrowserState>().set_clock(clock);
    open_tab();
    const auto tabs = [&] { return views.labels().size(); };
    // The refused address must not use up the one tab allowed in this second, or the next message
    // would open nothing.
    send("__SRVN_OPEN_TAB__:1|javascript:alert(1)");
    send("__SRVN_OPEN_TAB__:1|https://example.org/a");
    send("__SRVN_OPEN_TAB__:2|https://example.org/b");
    // Opening may finish after the handler has returned: poll for up to a second, then allow 50 ms
    // more for a wrongly opened third view to show.
    for (int i = 0; i < 200 && tabs() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(tabs(), 2u);
    clock->advance(std::chrono::milliseconds(1000));
    send("__SRVN_OPEN_TAB__:3|https://example.org/c");
    for (int i = 0; i < 200 && tabs() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(tabs(), 3u);
}

TEST_F(PageScrapesTest, ReservedTitlesNeverBecomeLabels) {
    open_tab();
    const auto handlers = views.view("gc-browser-tab-1").handlers;
    handlers.title_changed("Listing");
    // Counted after "Listing" was taken, so the loop's last entry, the same title again, must send
    // nothing either.
    const std::size_t before = t.host().events_named(browser::kTabsChangedEvent).size();
    for (const char* title : {"__SRVN_PAGE__:1|GC1|cache|", "__SRVN_MACRO_RES__:x:0:1:a", "__SRVN_whatever", "   ", "Listing"})
        handlers.title_changed(title);
    EXPECT_EQ(t.host().events_named(browser::kTabsChangedEvent).size(), before);
    EXPECT_EQ(tab_record()["title"], "Listing");
}

TEST_F(PageScrapesTest, AFinishedLoadInjectsTheScriptsOfItsSite) {
    open_tab();
    const auto handlers = views.view("gc-browser-tab-1").handlers;
    // Finishes a load and returns just the calls it added, so the cases do not see each other's
    // scripts.
    const auto calls_after = [&](const std::string& url) {
        const std::size_t from = views.view("gc-browser-tab-1").calls.size();
        handlers.page_load(url, PageLoadEvent::Finished);
        auto calls = views.view("gc-browser-tab-1").calls;
        return std::vector<std::string>(calls.begin() + from, calls.end());
    };
    // The fake logs a script as "call " and its full text, so comparing with freshly built scripts
    // checks both choice and order.
    const std::string scanner = "call " + browser::page_scanner_script(t.app().online().sites);
    const std::string rescan = "call " + browser::rescan_script();
    const std::string profile = "call " + browser::profile_reader_script();
    EXPECT_EQ(calls_after(kListing), (std::vector{scanner, rescan}));
    // Being a subdomain is not enough for the rescan: labs gets the scanner alone, while the
    // search page on m. below gets the full set.
    EXPECT_EQ(calls_after("https://labs.geocaching.com/x"), (std::vector{scanner}));
    EXPECT_EQ(calls_after("https://project-gc.com/User/VirtualGPS"), (std::vector{scanner}));
    EXPECT_EQ(calls_after("https://m.geocaching.com/play/search?q=1"), (std::vector{scanner, rescan, profile}));
    // The reader supplies both name and home, so one dismissed offer still leaves a use for it;
    // with both dismissed it is left out.
    save_settings(true, false, true, false);
    EXPECT_EQ(calls_after("https://www.geocaching.com/play/search/"), (std::vector{scanner, rescan, profile}));
    save_settings(true, false, true, true);
    EXPECT_EQ(calls_after("https://www.geocaching.com/play/search"), (std::vector{scanner, rescan}));
}

TEST_F(PageScrapesTest, TheLoadHandlerNeverWaitsForTheSettingsLock) {
    open_tab();
    const auto handlers = views.view("gc-browser-tab-1").handlers;
    // The search page is the one whose load depends on the profile settings. With the lock held on
    // this thread, a handler that waited for it could not finish within the two seconds.
    auto held = t.app().state().lock();  // an import holds the lock
    auto done = std::async(std::launch::async, [&] {
        handlers.page_load("https://www.geocaching.com/play/search", PageLoadEvent::Finished);
    });
    EXPECT_EQ(done.wait_for(std::chrono::seconds(2)), std::future_status::ready);
}

}  // namespace
}  // namespace sorvane::testing
