// A tab's downloads through its view's two handlers, with the shell faked:
// what is refused, where files are stored, what the interface hears at the
// end, the ZIP hand-over, quick add's marker, a captured tab's hand-over to
// the waiting worker, and the cleanup command.
#include "browser/downloads.h"
#include "browser/page_scripts.h"
#include "browser/quick_add.h"
#include "browser/tabs.h"
#include "gpx/zip_extract.h"
#include "fake_tab_views.h"
#include "testkit/testkit.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace sorvane::testing {
namespace {

namespace fs = std::filesystem;
using gpx::test::write_zip;

const char* const kGc = "https://www.geocaching.com";

// The smallest file these tests need: one waypoint whose name is the cache code. Quick add of a
// single cache is tested by varying this code while address and file name stay the same.
std::string gpx_text(const std::string& code) {
    return "<?xml version=\"1.0\"?><gpx><wpt lat=\"1\" lon=\"2\"><name>" + code + "</name></wpt></gpx>";
}

// Opens two tabs on faked views, which the tests address as 1 and 2: tab 1 shows a cache page, tab
// 2 another site. Downloads are driven by calling the handlers registered with a tab's view, first
// the request, then the finish.
struct DownloadsTest : ::testing::Test {
    DownloadsTest() {
        auto& state = t.app().subsystem<BrowserState>();
        // The views are attached before the tabs are opened, because the tests later fetch each
        // tab's handlers from these fakes.
        state.attach_views(&views);
        clock = std::make_shared<browser::ManualClock>();
        // The manual clock stands still unless a test advances it. That makes the time in stored
        // names predictable and lets quick add's windows pass without waiting.
        state.set_clock(clock);
        t.ok("gc_browser_new_tab", {{"url", "https://www.geocaching.com/geocache/GC1A2B3"}});
        t.ok("gc_browser_new_tab", {{"url", "https://elsewhere.example/"}});
        // Drops what opening the tabs sent, so that a test sees just the events it caused.
        t.host().clear_events();
    }
    // ZIP hand-overs may still be running when a test body ends, so they get up to 2000 waits of 5
    // ms, about ten seconds. The views are then detached, because members are destroyed in reverse
    // order: the fakes go before the app, which would otherwise keep a pointer to them.
    ~DownloadsTest() override {
        for (int i = 0; i < 2000 && browser::running_zip_hand_overs() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        t.app().subsystem<BrowserState>().attach_views(nullptr);
    }
    browser::TabViewHandlers handlers(uint64_t tab) { return views.view("gc-browser-tab-" + std::to_string(tab)).handlers; }

    // Requests a download with the view's proposed file name; the target or "" when refused.
    std::string request(uint64_t tab, const std::string& url, const std::string& proposed_name) {
        // The proposed folder is made up. The tests expect the target in the download folder, so
        // just the last part of this path may have an effect.
        const auto target = handlers(tab).download_requested(url, "/proposed/dir/" + proposed_name);
        return target.value_or("");
    }
    // The path is optional because a view can report an end without naming a file. That case is
    // tested as a failure even when success is true.
    void finish(uint64_t tab, const std::string& url, const std::optional<std::string>& path, bool success,
                const std::string& error = "") {
        handlers(tab).download_finished(url, path, success, error);
    }
    // A download written as `content` and finished.
    std::string download(uint64_t tab, const std::string& url, const std::string& name, const std::string& content) {
        const std::string target = request(tab, url, name);
        // EXPECT is required here, since the ASSERT macros return without a value and do not
        // compile in a function that returns a string.
        EXPECT_FALSE(target.empty()) << name;
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the finish is reported. Binary mode keeps archive bytes unchanged.
        std::ofstream(target, std::ios::binary) << content;
        finish(tab, url, target, true);
        return target;
    }
    // Returns copies of the payloads so far. Later events do not show up in the result, which is
    // why waiting code calls this again on each try.
    std::vector<Json> events(const char* name) {
        std::vector<Json> out;
        for (const auto& e : t.host().events_named(name)) out.push_back(e.payload);
        return out;
    }
    // Polls every 5 ms for about ten seconds and looks once more after the last sleep. The
    // condition runs many times, so it must have no side effects.
    template <typename F>
    bool eventually(F condition) {
        for (int i = 0; i < 2000; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }
    fs::path downloads() { return t.app().subsystem<BrowserState>().downloads_dir(); }
    // Writes the snapshot straight into the tab's record, under the lock that guards the tab list.
    // An id that matches no tab changes nothing.
    void set_favorites(uint64_t tab, std::string code, int64_t points) {
        auto& tabs = t.app().subsystem<BrowserState>().tabs();
        std::lock_guard lock(tabs.mutex);
        for (auto& record : tabs.value.tabs)
            if (record.id == tab) record.favorite_snapshot = PageFavoriteSnapshot{std::move(code), points};
    }

    TestApp t;
    FakeTabViews views;
    std::shared_ptr<browser::ManualClock> clock;
};

TEST_F(DownloadsTest, AGpxFromAnySiteIsStoredAndAnnouncedWithThePagesFavourites) {
    set_favorites(2, "GC1A2B3", 17);
    const std::string url = "https://elsewhere.example/files/GC1A2B3.gpx?token=1";
    const std::string target = request(2, url, "GC1A2B3.gpx");
    EXPECT_EQ(fs::path(target).parent_path(), downloads());
    EXPECT_EQ(fs::path(target).filename(), std::to_string(clock->unix_millis()) + "_GC1A2B3.gpx");
    // Comparing the dumped text checks the order of the keys as well as their values, here "stage"
    // before "fileName".
    EXPECT_EQ(events(browser::kProgressEvent).back().dump(), R"({"stage":"downloading","fileName":"GC1A2B3.gpx"})");
    // The request itself must already have asked the page for a rescan, before any file has been
    // written or finished.
    const auto calls = views.view("gc-browser-tab-2").calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "call " + browser::forced_rescan_script());

    std::ofstream(target) << gpx_text("GC1A2B3");
    finish(2, url, target, true);
    EXPECT_EQ(events(browser::kProgressEvent).back().dump(), R"({"stage":"idle","fileName":""})");
    const auto announced = events(browser::kGpxDownloadedEvent);
    ASSERT_EQ(announced.size(), 1u);
    // For a single GPX file the cleanup path is the file itself, while a ZIP names its unpacked
    // folder instead. The address keeps its query, and the favourites are those set on tab 2
    // above.
    const Json expected{{"paths", {target}},
                        {"gpxNames", {"GC1A2B3.gpx"}},
                        {"fileName", "GC1A2B3.gpx"},
                        {"fromZip", false},
                        {"cleanupPath", target},
                        {"url", url},
                        {"autoImport", false},
                        {"pageFavoritePoints", 17},
                        {"pageFavoriteGcCode", "GC1A2B3"}};
    EXPECT_EQ(announced[0].dump(), expected.dump());
}

// The clock does not move, so both names start with the same milliseconds. The second target is
// requested before the test writes the first file, so finding a finished file on disk cannot be
// what keeps them apart.
TEST_F(DownloadsTest, TwoDownloadsOfOneNameInOneMillisecondGetTheirOwnFiles) {
    const std::string a = request(1, "https://elsewhere.example/a.gpx", "same.gpx");
    const std::string b = request(1, "https://elsewhere.example/b.gpx", "same.gpx");
    EXPECT_NE(a, b);
    std::ofstream(a) << gpx_text("GC1");
    std::ofstream(b) << gpx_text("GC2");
    finish(1, "https://elsewhere.example/a.gpx", a, true);
    finish(1, "https://elsewhere.example/b.gpx", b, true);
    const auto announced = events(browser::kGpxDownloadedEvent);
    ASSERT_EQ(announced.size(), 2u);
    // Each finish must be matched to its own record, so that cleaning up one import does not
    // delete the other's file.
    EXPECT_EQ(announced[0]["cleanupPath"], a);
    EXPECT_EQ(announced[1]["cleanupPath"], b);
}

// Coming from the geocaching site does not help a file of unknown kind. No progress is shown and
// no record stays in the table, since no finish would follow to remove it.
TEST_F(DownloadsTest, AnUnknownKindIsBlockedAndNothingIsStored) {
    EXPECT_EQ(request(1, "https://www.geocaching.com/setup.exe", "setup.exe"), "");
    EXPECT_EQ(events(browser::kDownloadBlockedEvent).back().dump(),
              R"({"fileName":"setup.exe","url":"https://www.geocaching.com/setup.exe"})");
    EXPECT_TRUE(events(browser::kProgressEvent).empty());
    EXPECT_TRUE(t.app().subsystem<BrowserState>().downloads().table.value.empty());
}

// The name says ".php", so the kind comes from the host and from "format=CSV" in the query. The
// stored file gains ".csv", while the interface still hears the name "export.php".
TEST_F(DownloadsTest, ACsvIsAnnouncedInItsKeyOrder) {
    const std::string url = "https://api.project-gc.com/export.php?format=CSV";
    const std::string target = download(1, url, "export.php", "GC1\n");
    EXPECT_EQ(fs::path(target).filename(), std::to_string(clock->unix_millis()) + "_export.php.csv");
    const Json expected{{"path", target}, {"fileName", "export.php"}, {"cleanupPath", target}, {"url", url}};
    EXPECT_EQ(events(browser::kCsvDownloadedEvent).back().dump(), expected.dump());
    EXPECT_EQ(events(browser::kProgressEvent).back()["stage"], "idle");
}

TEST_F(DownloadsTest, AZipIsUnpackedWithTheWaypointFileLastAndTheArchiveRemoved) {
    // The archive is built outside the download folder and passed on as bytes, so the folder holds
    // nothing but what the download itself puts there.
    const fs::path staged = t.data_dir() / "staged.zip";
    write_zip(staged, {{"b-wpts.gpx", gpx_text("WP1")}, {"B.gpx", gpx_text("GC2")}, {"a.gpx", gpx_text("GC1")},
                       {"readme.txt", "x"}});
    std::ifstream in(staged, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string target = download(1, "https://www.geocaching.com/list.zip", "list.zip", bytes);
    EXPECT_EQ(events(browser::kProgressEvent).back().dump(), R"({"stage":"extracting","fileName":"list.zip"})");
    ASSERT_TRUE(eventually([&] { return !events(browser::kGpxDownloadedEvent).empty(); }));
    const Json announced = events(browser::kGpxDownloadedEvent).back();
    // Sorting ignores case, which puts a.gpx before B.gpx. Plain sorting would place b-wpts.gpx
    // before B.gpx, as "-" comes before "."; its last place shows that waypoint files are moved
    // behind the others. readme.txt is left out.
    EXPECT_EQ(announced["gpxNames"], Json({"a.gpx", "B.gpx", "b-wpts.gpx"}));
    EXPECT_EQ(announced["fromZip"], true);
    // Tab 1 was given no favourites, which is told as null rather than as zero points.
    EXPECT_EQ(announced["pageFavoritePoints"], nullptr);
    const fs::path folder = announced["cleanupPath"].get<std::string>();
    EXPECT_EQ(folder.parent_path(), downloads());
    // All unpacked files share one folder directly inside the download folder, so a single cleanup
    // path covers them.
    for (const auto& path : announced["paths"]) EXPECT_EQ(fs::path(path.get<std::string>()).parent_path(), folder);
    // Checked right after the announcement arrived, with no further wait. The archive therefore
    // has to be removed, and the idle stage sent, before the GPX event goes out.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(events(browser::kProgressEvent).back()["stage"], "idle");

    t.ok("cleanup_browser_download", {{"path", folder.string()}});
    EXPECT_FALSE(fs::exists(folder));
}

// Both cases arrive as the same event and differ in "error": a text when the archive could not be
// read, null when it was read but held no GPX file.
TEST_F(DownloadsTest, ACorruptZipOrOneWithoutGpxIsToldAndLeavesNothingBehind) {
    const fs::path staged = t.data_dir() / "nogpx.zip";
    write_zip(staged, {{"readme.txt", "x"}});
    std::ifstream in(staged, std::ios::binary);
    const std::string no_gpx((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // The content starts with the signature of a ZIP entry but has no valid structure after it, so
    // the failure comes from reading the archive and not from its name.
    download(1, "https://elsewhere.example/broken.zip", "broken.zip", "PK\x03\x04 not really");
    ASSERT_TRUE(eventually([&] { return events(browser::kZipNoGpxEvent).size() == 1; }));
    const Json corrupt = events(browser::kZipNoGpxEvent)[0];
    EXPECT_EQ(corrupt["fileName"], "broken.zip");
    EXPECT_TRUE(corrupt["error"].is_string());
    EXPECT_FALSE(corrupt["error"].get<std::string>().empty());

    download(1, "https://elsewhere.example/nogpx.zip", "nogpx.zip", no_gpx);
    ASSERT_TRUE(eventually([&] { return events(browser::kZipNoGpxEvent).size() == 2; }));
    EXPECT_EQ(events(browser::kZipNoGpxEvent)[1].dump(), R"({"fileName":"nogpx.zip","error":null})");
    // The event can arrive while the hand-over is still tidying up. The folder is looked at once
    // none is running, and must then hold neither archives nor unpacked folders.
    ASSERT_TRUE(eventually([&] { return browser::running_zip_hand_overs() == 0; }));
    EXPECT_TRUE(fs::is_empty(downloads()));
    EXPECT_TRUE(events(browser::kGpxDownloadedEvent).empty());
}

TEST_F(DownloadsTest, AnArchiveOverTheEntryCountCapIsRefused) {
    std::vector<gpx::test::ZipEntryText> entries;
    // "<=" makes exactly one entry more than the cap allows.
    for (std::uint64_t i = 0; i <= gpx::kMaxZipEntries; ++i) entries.push_back({"e" + std::to_string(i) + ".txt", ""});
    const fs::path staged = t.data_dir() / "many.zip";
    write_zip(staged, entries);
    std::ifstream in(staged, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    download(1, "https://elsewhere.example/many.zip", "many.zip", bytes);
    ASSERT_TRUE(eventually([&] { return !events(browser::kZipNoGpxEvent).empty(); }));
    // The entries are all text files, so without the cap this archive would be reported with a
    // null error. A string shows that the count was what stopped it.
    EXPECT_TRUE(events(browser::kZipNoGpxEvent)[0]["error"].is_string());
}

// The finish arrives with no request before it, so there is no record of kind or name. Both then
// come from the path: ".ZIP" is recognised in capitals, and the announced name keeps its "7_"
// prefix.
TEST_F(DownloadsTest, AFinishedDownloadWithoutItsRecordFollowsItsExtension) {
    // The download folder has to be made here, because no request has run that could have created
    // it.
    fs::create_directories(downloads());
    const fs::path stray = downloads() / "7_stray.ZIP";
    write_zip(stray, {{"GC1.gpx", gpx_text("GC1")}});
    finish(1, "https://elsewhere.example/stray", stray.string(), true);
    ASSERT_TRUE(eventually([&] { return !events(browser::kGpxDownloadedEvent).empty(); }));
    EXPECT_EQ(events(browser::kGpxDownloadedEvent)[0]["fileName"], "7_stray.ZIP");
    EXPECT_EQ(events(browser::kGpxDownloadedEvent)[0]["autoImport"], false);
}

// Covers two ways to fail: the view reports an error and leaves a partial file, which must be
// deleted, or it reports success but names no path. Both must end the progress display, or it
// would stay at "downloading".
TEST_F(DownloadsTest, EveryFailedDownloadEndsIdleWithANotice) {
    const std::string url = "https://elsewhere.example/big.gpx";
    const std::string target = request(1, url, "big.gpx");
    std::ofstream(target) << "<gpx>partial";
    finish(1, url, target, false, "Verbindung abgebrochen");
    EXPECT_EQ(events(browser::kProgressEvent).back()["stage"], "idle");
    EXPECT_EQ(events(browser::kDownloadFailedEvent).back().dump(),
              R"({"fileName":"big.gpx","error":"Verbindung abgebrochen"})");
    EXPECT_FALSE(fs::exists(target));

    request(1, "https://elsewhere.example/gone.gpx", "gone.gpx");
    finish(1, "https://elsewhere.example/gone.gpx", std::nullopt, true);
    EXPECT_EQ(events(browser::kProgressEvent).back()["stage"], "idle");
    EXPECT_EQ(events(browser::kDownloadFailedEvent).back()["fileName"], "gone.gpx");
    EXPECT_TRUE(events(browser::kGpxDownloadedEvent).empty());
}

// Five downloads are made, and their flags are compared in the order of announcement. Each arming
// starts a new window of 20 seconds from the current clock.
TEST_F(DownloadsTest, QuickAddImportsOnlyItsTabsDownloadFromTheGeocachingSite) {
    auto& state = t.app().subsystem<BrowserState>();
    browser::arm_quick_add_download(state, 1, browser::kQuickAddCacheWindow);
    download(2, "https://www.geocaching.com/GC1.gpx", "GC1.gpx", gpx_text("GC1"));  // another tab
    // 19 seconds after arming is still inside the window. The download of tab 2 before it must
    // have left the marker armed.
    clock->advance(std::chrono::seconds(19));
    download(1, "https://www.geocaching.com/geocache/GC1A2B3.gpx", "GC1A2B3.gpx", gpx_text("GC1A2B3"));
    download(1, "https://www.geocaching.com/geocache/GC1A2B3.gpx", "again.gpx", gpx_text("GC1A2B3"));  // consumed

    browser::arm_quick_add_download(state, 1, browser::kQuickAddCacheWindow);
    clock->advance(std::chrono::seconds(21));
    download(1, "https://www.geocaching.com/late.gpx", "late.gpx", gpx_text("GC1"));

    browser::arm_quick_add_download(state, 1, browser::kQuickAddCacheWindow);
    download(1, "https://evil.example/GC1A2B3.gpx", "GC1A2B3.gpx", gpx_text("GC1A2B3"));  // another host

    std::vector<bool> auto_import;
    for (const auto& e : events(browser::kGpxDownloadedEvent)) auto_import.push_back(e["autoImport"].get<bool>());
    // In order: tab 2 while tab 1 is armed, tab 1 after 19 seconds, the same tab with the marker
    // used up, tab 1 after 21 seconds, and an armed tab loading from a foreign host. Just the
    // second is imported unasked.
    EXPECT_EQ(auto_import, (std::vector<bool>{false, true, false, false, false}));
}

TEST_F(DownloadsTest, QuickAddOfACacheClicksThePageAndImportsOnlyThatCachesFile) {
    const std::string listing = "https://www.geocaching.com/geocache/GC1A2B3.gpx";
    // Quick add works on the selected tab, and the fixture opened tab 2 last, so tab 1 has to be
    // chosen first.
    t.ok("gc_browser_select_tab", {{"tabId", 1}});
    t.host().clear_events();
    EXPECT_EQ(t.ok("gc_browser_quick_add_cache"), Json());
    const auto calls = views.view("gc-browser-tab-1").calls;
    ASSERT_GE(calls.size(), 2u);
    // The rescan comes before the click, so it is requested before the click can start a download.
    EXPECT_EQ(calls[calls.size() - 2], "call " + browser::forced_rescan_script());
    EXPECT_EQ(calls.back(), std::string("call ") + browser::kQuickAddCacheClickScript);
    download(1, listing, "GC1A2B3.gpx", gpx_text("GC1A2B3"));

    // Another site's file under the listing's name, or the page's own download of another cache: asked for.
    t.ok("gc_browser_quick_add_cache");
    // Address and file name are the same as in the accepted download, so the code inside the file
    // must be what decides. The tab's page is GC1A2B3, the file holds GC9ZZZZ.
    download(1, listing, "GC1A2B3.gpx", gpx_text("GC9ZZZZ"));
    t.ok("gc_browser_quick_add_cache");
    download(1, listing, "GC1A2B3.gpx", gpx_text("GC1A2B3X"));  // a longer code is another cache

    std::vector<bool> auto_import;
    for (const auto& e : events(browser::kGpxDownloadedEvent)) auto_import.push_back(e["autoImport"].get<bool>());
    EXPECT_EQ(auto_import, (std::vector<bool>{true, false, false}));
}

// 30 seconds would be too late for a single cache but lies within the list's window, and 46
// seconds is just past it. The flag has to survive the unpacking, since the announcement comes
// from the ZIP hand-over.
TEST_F(DownloadsTest, QuickAddOfAListHoldsFor45SecondsAndCoversItsZip) {
    t.ok("gc_browser_select_tab", {{"tabId", 1}});
    const fs::path staged = t.data_dir() / "list.zip";
    write_zip(staged, {{"a.gpx", gpx_text("GC1")}, {"b.gpx", gpx_text("GC2")}});
    std::ifstream in(staged, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    t.ok("gc_browser_quick_add_list");
    EXPECT_EQ(views.view("gc-browser-tab-1").calls.back(), std::string("call ") + browser::kQuickAddListClickScript);
    clock->advance(std::chrono::seconds(30));
    download(1, "https://www.geocaching.com/plan/lists/BM1.zip", "BM1.zip", bytes);
    // Waiting for the first announcement before starting the second download fixes their order, so
    // indexes 0 and 1 below stand for the early and the late one.
    ASSERT_TRUE(eventually([&] { return events(browser::kGpxDownloadedEvent).size() == 1; }));
    t.ok("gc_browser_quick_add_list");
    clock->advance(std::chrono::seconds(46));
    download(1, "https://www.geocaching.com/plan/lists/BM1.zip", "BM1.zip", bytes);
    ASSERT_TRUE(eventually([&] { return events(browser::kGpxDownloadedEvent).size() == 2; }));
    EXPECT_EQ(events(browser::kGpxDownloadedEvent)[0]["autoImport"], true);
    EXPECT_EQ(events(browser::kGpxDownloadedEvent)[1]["autoImport"], false);
}

TEST_F(DownloadsTest, QuickAddTellsWhyItCannotClick) {
    views.fail.insert("call_script");
    // rfind with position 0 tests whether the message starts with this text. What follows the
    // colon is the cause and is left open.
    EXPECT_EQ(t.err("gc_browser_quick_add_cache").rfind("GPX-Download konnte nicht ausgelöst werden: ", 0), 0u);
    EXPECT_EQ(t.err("gc_browser_quick_add_list").rfind("Listen-GPX-Download konnte nicht ausgelöst werden: ", 0), 0u);
    views.fail.clear();
    // A second app in which no tab was opened and no views were attached, so the command must fail
    // earlier, with a message of its own.
    TestApp fresh;
    EXPECT_EQ(fresh.err("gc_browser_quick_add_cache"), "Browser ist nicht geöffnet.");
}

// While a waiter is set for a tab, the result of that tab's download goes into the waiter's
// promise. The interface hears neither progress nor an announcement.
TEST_F(DownloadsTest, ACapturedTabsDownloadGoesOnlyToTheWaitingWorker) {
    auto& state = t.app().subsystem<BrowserState>();
    auto promise = std::make_shared<std::promise<browser::PqDownloadOutcome>>();
    auto outcome = promise->get_future();
    state.downloads().pq_download_waiter.value = browser::PqDownloadWaiter{promise, 1};

    const std::string url = "https://www.geocaching.com/pocket/downloadpq.ashx?g=abc";
    const std::string target = request(1, url, "weird.bin");  // refused elsewhere, a ZIP here
    ASSERT_FALSE(target.empty());
    // The 13 characters are the length of "weird.bin.zip"; the time prefix in front of them is not
    // compared.
    EXPECT_EQ(target.substr(target.size() - 13), "weird.bin.zip");
    std::ofstream(target) << "PK";
    finish(1, url, target, true);
    // A wait of zero seconds shows that the promise was fulfilled inside the finish call itself
    // and not by a later step.
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    const auto got = outcome.get();
    EXPECT_EQ(got.file_name, "weird.bin");
    EXPECT_EQ(got.saved_path, fs::path(target));
    EXPECT_TRUE(got.success);
    EXPECT_TRUE(fs::exists(target));  // the worker's file now
    // The waiter is used up by one outcome, so the tab's next download takes the ordinary way
    // again.
    EXPECT_FALSE(state.downloads().pq_download_waiter.value.has_value());
    EXPECT_TRUE(events(browser::kProgressEvent).empty());
    EXPECT_TRUE(events(browser::kGpxDownloadedEvent).empty());

    // A second waiter for another tab does not take this tab's failure.
    auto other = std::make_shared<std::promise<browser::PqDownloadOutcome>>();
    state.downloads().pq_download_waiter.value = browser::PqDownloadWaiter{other, 2};
    // Returns false when the waiter belongs to another tab, and leaves it in place for that tab's
    // own result.
    EXPECT_FALSE(browser::deliver_pq_download_outcome(state, 1, {"x.zip", std::nullopt, false}));
    EXPECT_TRUE(state.downloads().pq_download_waiter.value.has_value());
}

// A path that may not be removed is answered like a successful cleanup, with null and no error.
// Whether something was deleted shows only on disk.
TEST_F(DownloadsTest, CleanupAnswersNullForPathsOutsideTheFolder) {
    // Append mode creates the file if it is missing and keeps its content if it exists, so the
    // last check has a file to find either way.
    std::ofstream(t.data_dir() / "config.json", std::ios::app) << "";
    EXPECT_EQ(t.ok("cleanup_browser_download", {{"path", (downloads() / ".." / "config.json").string()}}), Json());
    EXPECT_EQ(t.ok("cleanup_browser_download", {{"path", downloads().string()}}), Json());
    EXPECT_EQ(t.ok("cleanup_browser_download", {{"path", "/no/such/file"}}), Json());
    EXPECT_TRUE(fs::exists(t.data_dir() / "config.json"));
}

}  // namespace
}  // namespace sorvane::testing
