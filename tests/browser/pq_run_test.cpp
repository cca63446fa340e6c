// The pocket-query run through the command dispatch, with the tab's page
// answered by a fake site and the clock faked: the stages it reports, what it
// imports and keeps, its warnings and errors, cancel, and the collection it
// writes into.
#include "browser/pq/pq_housekeeping.h"
#include "browser/pq/pq_run.h"
#include "browser/pq/pq_status.h"
#include "browser/pq/pq_worker.h"
#include "browser/downloads.h"
#include "browser/tabs.h"
#include "db/fts/description_drainer.h"
#include "fake_pq_site.h"
#include "pq_test_data.h"
#include "../db/db_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace sorvane::testing {
namespace {

namespace fs = std::filesystem;
using browser::pq::kPqStatusEvent;
using Answer = FakePq::Answer;

// Each test gets its own app, fake page and clock. A test fills the site through add_queries,
// starts a run with run(), which returns after the worker has ended or the wait is used up, and
// then reads the recorded status events and the active collection.
struct PqRunTest : ::testing::Test {
    // Opens a collection and a first tab, so the tab of a test's first run is number 2. The events
    // of this setup are cleared, which lets the tests compare the complete list of stages.
    PqRunTest() {
        auto& state = t.app().subsystem<BrowserState>();
        state.attach_views(&views);
        state.set_clock(clock);
        t.ok("create_database", {{"name", "Haupt"}});
        t.ok("gc_browser_new_tab", {{"url", "https://www.geocaching.com/"}});
        t.host().clear_events();
    }
    // The hook goes first, since it can add threads to the list being joined. The side calls are
    // joined before the cancel because one of them may have started a run. The views are detached
    // last, as they are destroyed before the app that points to them.
    ~PqRunTest() override {
        site.before_answer = nullptr;
        for (auto& thread : side_calls) thread.join();
        t.call("gc_browser_cancel_pq_import");
        wait_until_idle();
        t.app().subsystem<BrowserState>().attach_views(nullptr);
    }
    // A command called from the fake page's thread without holding it up; joined at the end.
    void call_aside(std::string name, Json args = Json::object()) {
        // The hook runs on another thread than the test, so the list of threads is changed under a
        // lock.
        std::lock_guard lock(side_mutex);
        // The thread owns its name and arguments, since those of the caller may be gone before it
        // runs.
        side_calls.emplace_back([this, name = std::move(name), args = std::move(args)] { t.call(name, args); });
    }
    // Gives up silently after 4000 pauses of 5 ms, about 20 seconds, so a stuck worker shows up as
    // a failed expectation and not as a hang. The count takes no app, so this also serves runs of
    // a test's other TestApp objects.
    void wait_until_idle() {
        for (int i = 0; i < 4000 && browser::pq::running_pq_imports() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // `n` queries made from HomeZone, every one answered as `answers` says (zip when short).
    void add_queries(int n, std::vector<Answer> answers = {}) {
        // Every call numbers its queries from "Berlin Teil 1" and 1000 again and appends them, so
        // a test that calls this twice for a fresh set must clear both site.queries and codes.
        for (int i = 0; i < n; ++i) {
            const PqFiles files = home_zone_part(i, n);
            site.queries.push_back({"Berlin Teil " + std::to_string(i + 1), std::to_string(1000 + i),
                                    i < int(answers.size()) ? answers[i] : Answer::Zip, files.caches,
                                    files.waypoints});
            // Pushed together with the query, so codes[i] belongs to site.queries[i].
            codes.push_back(files.codes);
        }
    }
    // The run id of the job in the pocket-query slot, if any.
    std::optional<uint64_t> running_job_id() {
        // The worker and the commands change the slot on other threads, so the id is copied out
        // under the slot's mutex.
        auto& slot = t.app().subsystem<BrowserState>().pq_job();
        std::lock_guard lock(slot.mutex);
        return slot.value ? std::optional<uint64_t>(slot.value->run_id) : std::nullopt;
    }
    std::vector<Json> statuses() {
        std::vector<Json> out;
        for (const auto& e : t.host().events_named(kPqStatusEvent)) out.push_back(e.payload);
        return out;
    }
    // Starts a run and waits for the worker's end; answers its final status.
    Json run(const Json& settings = Json::object()) {
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // After a refused start the answer is the last status sent, or a null Json if there was
        // none.
        const CallResult started = t.call("gc_browser_start_pq_import", {{"settings", settings}});
        EXPECT_TRUE(started.ok) << started.error;
        wait_until_idle();
        const auto all = statuses();
        return all.empty() ? Json() : all.back();
    }
    std::vector<std::string> stages() {
        std::vector<std::string> out;
        for (const auto& s : statuses()) out.push_back(s["stage"]);
        return out;
    }
    db::Connection& conn() { return db::test::active_connection(t); }
    // Minus one stands for a query without a value, so it can't pass for a real count, not even
    // zero.
    int64_t count(const std::string& sql) { return conn().query_int(sql).value_or(-1); }
    // The code is put into the SQL as it stands and must hold no quote. The tests pick codes such
    // as GC0GONE that no query contains, so that the cache counts as missing.
    void insert_cache(const std::string& code, bool found = false) {
        conn().exec("INSERT INTO caches (gc_code, name, lat, lon, found) VALUES ('" + code + "', 'x', 1, 1, " +
                    (found ? "1" : "0") + ")");
    }
    std::vector<std::string> downloads_left() {
        std::vector<std::string> out;
        // With the error code a folder that doesn't exist gives an empty list instead of an
        // exception.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(t.app().subsystem<BrowserState>().downloads_dir(), ec))
            out.push_back(e.path().filename().string());
        return out;
    }

    // The order of these members matters: they are destroyed from the bottom up, so the site goes
    // before the views it refers to, and the app goes last.
    TestApp t;
    FakeTabViews views;
    // Shared with the app, and with any second app that a test gives it to, so that long timeouts
    // pass without real waiting.
    std::shared_ptr<browser::ManualClock> clock = std::make_shared<browser::ManualClock>();
    FakePqSite site{views};
    // The cache codes of each query, in the order in which add_queries made them.
    std::vector<std::vector<std::string>> codes;
    std::mutex side_mutex;
    std::vector<std::thread> side_calls;
};

TEST_F(PqRunTest, ThreeQueriesAreDownloadedImportedAndTheCacheNoneHeldIsArchived) {
    add_queries(3, {Answer::Zip, Answer::Gpx, Answer::Zip});
    insert_cache("GC0GONE");
    // The settings are given untidy on purpose: field 9 must become 4, and the blanks around the
    // mark and the name filter must go. The filter also has to match "Berlin Teil 1" despite its
    // small b.
    const Json final = run({{"archiveMissing", true}, {"markMissing", true}, {"markUserField", 9},
                            {"markValue", "  Nicht in PQ "}, {"nameInclude", " berlin "}});
    ASSERT_EQ(final["stage"], "done") << final.dump();
    // One downloading status per query and a single importing one: the import starts only after
    // the last download.
    EXPECT_EQ(stages(), (std::vector<std::string>{"opening", "opening_tab", "downloading", "downloading",
                                                  "downloading", "importing", "done"}));
    const auto all = statuses();
    // Compared as text, so the order of the keys and the explicit nulls are part of what is
    // checked. Index 2 is the first download, after opening and opening_tab.
    EXPECT_EQ(to_json_text(all[2]), R"({"active":true,"stage":"downloading","currentPqIndex":1,"totalPqs":3,)"
                                    R"("currentPqName":"Berlin Teil 1","error":null,"summary":null})");
    // The importing status keeps the position of the last download, 3 of 3.
    EXPECT_EQ(all[5]["currentPqIndex"], 3);
    EXPECT_EQ(all[5]["totalPqs"], 3);

    const Json& summary = final["summary"];
    EXPECT_EQ(summary["filesProcessed"], 5);  // two archives of two files and one plain GPX
    // The three parts together are the whole HomeZone set, with no cache in two of them.
    EXPECT_EQ(summary["imported"], 500);
    EXPECT_EQ(summary["waypointsImported"], count("SELECT COUNT(*) FROM waypoints"));
    EXPECT_GT(summary["waypointsImported"].get<int>(), 0);
    EXPECT_GT(summary["logsImported"].get<int>(), 2000);
    // The 500 imported caches and GC0GONE, which is archived but not deleted.
    EXPECT_EQ(summary["totalInDb"], 501);
    EXPECT_EQ(summary["warnings"], Json::array());
    EXPECT_EQ(to_json_text(summary["housekeeping"]),
              R"({"pqsMatched":3,"pqsDownloaded":3,"missingCount":1,"archivedCount":1,"markedCount":1,)"
              R"("markUserField":4,"markValue":"Nicht in PQ","movedFoundCount":0,"deletedFoundCount":0,)"
              R"("skippedOwnCount":0})");
    // The mark sits in the fourth user field, so the corrected number was used for the write and
    // not just reported.
    EXPECT_EQ(conn().query_text("SELECT user_data_4 FROM caches WHERE archived = 1 AND available = 0"),
              "Nicht in PQ");
    // The settings as the run normalised them are the collection's now.
    const Json stored = t.ok("get_pq_housekeeping_settings");
    EXPECT_EQ(stored["markUserField"], 4);
    EXPECT_EQ(stored["markValue"], "Nicht in PQ");
    EXPECT_EQ(stored["nameInclude"], "berlin");
    // The captured downloads never reached the panel, and none is left.
    EXPECT_TRUE(t.host().events_named(browser::kGpxDownloadedEvent).empty());
    EXPECT_TRUE(t.host().events_named(browser::kProgressEvent).empty());
    EXPECT_EQ(downloads_left(), std::vector<std::string>{});
    // The slot must be empty again once the worker has ended.
    EXPECT_FALSE(t.app().subsystem<BrowserState>().pq_job().value.has_value());
    // The run has a tab of its own showing the pocket-query page.
    EXPECT_EQ(views.view("gc-browser-tab-2").url, "https://www.geocaching.com/pocket/");
}

// The run answers with its descriptions still queued (its housekeeping
// deleting found caches meanwhile); the background drainer indexes the rest.
TEST_F(PqRunTest, TheRunAnswersWithTheQueueLeftForTheDrainer) {
    auto& drainer = fts::description_drainer(t.app());
    // Without a start delay the drainer would begin at once, so only the hold below keeps the
    // queue full.
    drainer.set_pace({.start_delay = std::chrono::milliseconds(0)});
    add_queries(2);
    insert_cache("GC0FOUND", true);
    // In an optional, so that the hold can be released in the middle of the test.
    std::optional<fts::DescriptionDrainer::Hold> held(drainer);
    const Json final = run({{"deleteFound", true}});
    ASSERT_EQ(final["stage"], "done") << final.dump();
    const int64_t caches = count("SELECT COUNT(*) FROM caches");
    EXPECT_EQ(final["summary"]["totalInDb"], caches);
    // More than one: GC0FOUND and the found caches that came with the queries.
    EXPECT_GT(final["summary"]["housekeeping"]["deletedFoundCount"].get<int>(), 1);
    // One queue entry per remaining cache: those of the deleted caches must be gone too, or the
    // numbers would differ.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_pending"), caches) << "the run waited for the index";
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_fts"), 0);
    EXPECT_TRUE(drainer.building());

    // Once released, the drainer must move every entry from the queue into the index.
    held.reset();
    drainer.wait_idle();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_pending"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_fts"), caches);
}

TEST_F(PqRunTest, AQueryThatIsNotFullyReadCountsNoCacheMissing) {
    // Each answer leaves one query unread in a different way. Gpx is a download that works, and
    // its content is spoilt below.
    for (const Answer failing : {Answer::Never, Answer::Fail, Answer::CorruptZip, Answer::ZipWithoutGpx,
                                 Answer::NotClickable, Answer::Gpx}) {
        SCOPED_TRACE(int(failing));
        // The rounds share one fixture, so events, queries, codes and caches are reset each time.
        t.host().clear_events();
        site.queries.clear();
        codes.clear();
        // The failing query stands in the middle, so the run has to carry on after it.
        add_queries(3, {Answer::Zip, failing, Answer::Zip});
        if (failing == Answer::Gpx) site.queries[1].gpx = "<gpx><wpt";  // a file that cannot be parsed
        conn().exec("DELETE FROM caches");
        insert_cache("GC0GONE");
        insert_cache("GC0FOUND", true);
        const Json final = run({{"archiveMissing", true}, {"deleteFound", true}});
        ASSERT_EQ(final["stage"], "done") << final.dump();
        const Json& summary = final["summary"];
        const auto warnings = summary["warnings"].get<std::vector<std::string>>();
        // One warning for the query itself, then one for the skipped search for missing caches.
        ASSERT_EQ(warnings.size(), 2u) << summary.dump();
        EXPECT_EQ(warnings[1], browser::pq::kIncompleteRunWarning);
        // GC0GONE is in neither of the queries that were read, but the unread one might have held
        // it, so it must not be counted or archived.
        EXPECT_EQ(summary["housekeeping"]["missingCount"], 0);
        EXPECT_EQ(summary["housekeeping"]["archivedCount"], 0);
        // Found caches (the queries' own found ones too) go all the same.
        EXPECT_GT(summary["housekeeping"]["deletedFoundCount"].get<int>(), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM caches WHERE found != 0"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM caches WHERE archived = 1"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM caches WHERE gc_code = 'GC0GONE'"), 1);
        // The other two queries' caches are in.
        EXPECT_EQ(count("SELECT COUNT(*) FROM caches") + summary["housekeeping"]["deletedFoundCount"].get<int>(),
                  int64_t(codes[0].size() + codes[2].size() + 2));
        // A download counts as soon as its file has arrived, even if it can't be unpacked or
        // parsed. So a corrupt archive gives 3, while a query that timed out gives 2.
        const bool arrived = failing != Answer::Never && failing != Answer::Fail && failing != Answer::NotClickable;
        EXPECT_EQ(summary["housekeeping"]["pqsDownloaded"], arrived ? 3 : 2);
        EXPECT_EQ(downloads_left(), std::vector<std::string>{});
    }
}

TEST_F(PqRunTest, TheWarningsNameEachQueryNotTaken) {
    // A different failure for each query. The warnings come in the order of the queries, so the
    // index identifies the failure.
    add_queries(5, {Answer::Never, Answer::Fail, Answer::CorruptZip, Answer::ZipWithoutGpx, Answer::NotClickable});
    const Json final = run();
    ASSERT_EQ(final["stage"], "done") << final.dump();
    const auto warnings = final["summary"]["warnings"].get<std::vector<std::string>>();
    // Five and not six: with no archiving or marking asked for, the warning about an incomplete
    // run is left out.
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_EQ(warnings[0], "Zeitüberschreitung beim Herunterladen von Pocket Query 'Berlin Teil 1'.");
    EXPECT_EQ(warnings[1], "Download von Pocket Query 'Berlin Teil 2' ist fehlgeschlagen.");
    // Only the start is compared, because the reason that follows is not fixed here.
    EXPECT_EQ(warnings[2].rfind("Pocket Query 'Berlin Teil 3' konnte nicht entpackt werden: ", 0), 0u) << warnings[2];
    EXPECT_EQ(warnings[3].rfind("Pocket Query 'Berlin Teil 4' (", 0), 0u) << warnings[3];
    EXPECT_NE(warnings[3].find(") enthielt keine GPX-Dateien."), std::string::npos);
    EXPECT_EQ(warnings[4], "Pocket Query 'Berlin Teil 5' konnte nicht angeklickt werden.");
    // Every action off: the skip of the missing caches is silent.
    EXPECT_EQ(final["summary"]["filesProcessed"], 0);
}

TEST_F(PqRunTest, NoLinksAndAFilterMatchingNoneChangeNothing) {
    insert_cache("GC0GONE");
    // The site has no queries yet, so the page's list is empty.
    Json final = run({{"archiveMissing", true}});
    ASSERT_EQ(final["stage"], "done");
    EXPECT_EQ(final["summary"]["warnings"],
              Json::array({"Keine zum Download bereiten Pocket Queries auf Geocaching.com gefunden. Housekeeping "
                           "wurde nicht ausgeführt."}));
    // The total is filled in even though nothing was imported.
    EXPECT_EQ(final["summary"]["totalInDb"], 1);
    EXPECT_EQ(final["summary"]["housekeeping"]["pqsMatched"], 0);
    // Null, because marking is not switched on in these settings.
    EXPECT_EQ(final["summary"]["housekeeping"]["markUserField"], nullptr);

    add_queries(2);
    // A link without an address is not available for download: the warning below speaks of 2
    // queries, not 3.
    site.extra_links = Json::array({{{"name", "ohne Adresse"}}});
    t.host().clear_events();
    final = run({{"archiveMissing", true}, {"nameInclude", "Hamburg"}});
    EXPECT_EQ(final["summary"]["warnings"],
              Json::array({"Keine der 2 verfügbaren Pocket Queries entspricht dem eingestellten Namensfilter. "
                           "Housekeeping wurde nicht ausgeführt."}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM caches WHERE archived = 1"), 0);
    EXPECT_EQ(final["summary"]["totalInDb"], 1);
}

TEST_F(PqRunTest, OwnCachesStayOutOfTheImportButCountAsSeen) {
    add_queries(20);
    // Only the first twentieth of the set is offered, which keeps the query small. The other
    // entries of codes stay unused.
    site.queries.resize(1);
    const std::vector<std::string> query = codes[0];
    const std::string own = query[0];
    // The leading blank and the small letters differ from the cacher name saved below, so the
    // match must ignore both.
    site.queries[0].gpx = home_zone_with_owner(query, {own}, " ich selbst");
    insert_cache("GC0X");
    const Json settings{{"skipOwnCachesOnImport", true}, {"markMissing", true}, {"markValue", "weg"}};

    // Without a cacher name the own cache cannot be told apart: imported, with a warning.
    Json final = run(settings);
    ASSERT_EQ(final["stage"], "done") << final.dump();
    EXPECT_EQ(final["summary"]["warnings"][0].get<std::string>().rfind(
                  "„Eigene Caches nicht aus den PQs importieren“ ist aktiviert, aber", 0),
              0u);
    // All caches of the query, the own one included.
    EXPECT_EQ(final["summary"]["imported"], query.size());

    // The second run starts from the same state as the first, so its numbers can be compared with
    // the query alone.
    conn().exec("DELETE FROM waypoints; DELETE FROM caches");
    insert_cache("GC0X");
    // The settings are read, changed in one place and saved whole, so the others keep their
    // values.
    Json app_settings = t.ok("get_app_settings");
    app_settings["cacherName"] = " Ich Selbst ";
    t.ok("save_app_settings", {{"settings", app_settings}});
    t.host().clear_events();
    final = run(settings);
    ASSERT_EQ(final["stage"], "done") << final.dump();
    EXPECT_EQ(final["summary"]["warnings"], Json::array());
    EXPECT_EQ(final["summary"]["housekeeping"]["skippedOwnCount"], 1);
    EXPECT_EQ(final["summary"]["imported"], query.size() - 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caches WHERE gc_code = '" + own + "'"), 0);
    // Its waypoints must stay out as well, or they would refer to a cache that isn't there.
    EXPECT_EQ(count("SELECT COUNT(*) FROM waypoints WHERE parent_gc_code = '" + own + "'"), 0);
    // Seen though not imported: only GC0X is missing.
    EXPECT_EQ(final["summary"]["housekeeping"]["missingCount"], 1);
    // No field was given in the settings, and the mark goes into the first one.
    EXPECT_EQ(conn().query_text("SELECT gc_code FROM caches WHERE user_data_1 = 'weg'"), "GC0X");
}

// The whole HomeZone query is many batches; a fault near its end comes after
// the first batches were handed to the write.
TEST_F(PqRunTest, AFileThatFailsAfterItsFirstBatchesLeavesNothingOfItAndIsNotSeen) {
    // A fault to put into the query's text and the part of the warning it must lead to.
    struct Case {
        const char* fault;
        std::string (*spoil)(std::string text);
        const char* error;
    };
    // Both faults are placed with rfind, at the last name or the last waypoint element, so
    // everything before them is readable.
    const Case cases[] = {
        {"a byte that is no UTF-8, read after the first batches",
         [](std::string text) { return text.insert(text.rfind("</groundspeak:name>"), "\xFF"); },
         "konnte nicht gelesen werden: Die Datei ist nicht gültig UTF-8-kodiert"},
        {"the document broken near its end, so the file is read again as one tree",
         [](std::string text) { return text.insert(text.rfind("</wpt>"), "<kaputt>"); }, "Ungültiges GPX/XML-Format"},
    };
    // A single plain GPX file holding the whole set. Its name, 1000.gpx, comes from the query's id
    // and opens the warning.
    add_queries(1, {Answer::Gpx});
    // A copy of the intact text, so that the second round doesn't spoil a text already spoilt by
    // the first.
    const std::string whole_query = site.queries[0].gpx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        t.host().clear_events();
        site.queries[0].gpx = c.spoil(whole_query);
        conn().exec("DELETE FROM caches");
        insert_cache("GC0FOUND", true);
        const Json final = run({{"archiveMissing", true}, {"deleteFound", true}});
        ASSERT_EQ(final["stage"], "done") << final.dump();
        const Json& summary = final["summary"];
        const auto warnings = summary["warnings"].get<std::vector<std::string>>();
        ASSERT_EQ(warnings.size(), 2u) << summary.dump();
        EXPECT_EQ(warnings[0].rfind("1000.gpx: ", 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find(c.error), std::string::npos) << warnings[0];
        EXPECT_EQ(summary["filesProcessed"], 0);
        EXPECT_EQ(summary["imported"], 0);
        // Only GC0FOUND is left: the batches already handed over must have been taken back.
        EXPECT_EQ(count("SELECT COUNT(*) FROM caches"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM cache_logs"), 0);
        // None of its codes was seen: the housekeeping does nothing at all.
        EXPECT_EQ(warnings[1], browser::pq::kNothingSeenWarning);
        // With another query read, found caches are deleted despite a failure. Here no query was
        // read at all, so even that step is left out.
        EXPECT_EQ(summary["housekeeping"]["deletedFoundCount"], 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM caches WHERE gc_code = 'GC0FOUND'"), 1);
    }
}

// Own caches spread over the batches of one query, each with waypoints in the query's waypoint file.
TEST_F(PqRunTest, OwnCachesOfEveryBatchAreDroppedWithTheirWaypoints) {
    // One part of one is the whole set, so the archive holds every cache and every matching
    // waypoint.
    add_queries(1);
    const std::vector<std::string> own{"GCV272", "GC1V2N0", "GC14BEK"};
    // The name differs in case from the cacher name saved below.
    site.queries[0].gpx = home_zone_with_owner(codes[0], own, "Ich");
    Json app_settings = t.ok("get_app_settings");
    app_settings["cacherName"] = "ich";
    t.ok("save_app_settings", {{"settings", app_settings}});
    t.host().clear_events();
    const Json final = run({{"skipOwnCachesOnImport", true}, {"archiveMissing", true}});
    ASSERT_EQ(final["stage"], "done") << final.dump();
    const Json& summary = final["summary"];
    EXPECT_EQ(summary["warnings"], Json::array());
    EXPECT_EQ(summary["filesProcessed"], 2);
    EXPECT_EQ(summary["imported"], codes[0].size() - own.size());
    EXPECT_EQ(summary["housekeeping"]["skippedOwnCount"], own.size());
    // The skipped caches still count as seen by the run.
    EXPECT_EQ(summary["housekeeping"]["missingCount"], 0);
    for (const auto& code : own) {
        // Checks the test data first: a waypoint ends like its cache, V272 for GCV272. Without
        // such a waypoint in the file, the zero count below would prove nothing.
        EXPECT_NE(site.queries[0].wpts.find(code.substr(2) + "</name>"), std::string::npos) << code;
        EXPECT_EQ(count("SELECT COUNT(*) FROM caches WHERE gc_code = '" + code + "'"), 0) << code;
        EXPECT_EQ(count("SELECT COUNT(*) FROM waypoints WHERE parent_gc_code = '" + code + "'"), 0) << code;
    }
    EXPECT_GT(summary["waypointsImported"].get<int>(), 0);
    // The summary must count the waypoints that were stored, without those dropped along with the
    // own caches.
    EXPECT_EQ(summary["waypointsImported"], count("SELECT COUNT(*) FROM waypoints"));
}

TEST_F(PqRunTest, TheSignInIsWaitedForAndReportedOnce) {
    add_queries(1);
    site.signin_answers = 3;
    Json final = run();
    ASSERT_EQ(final["stage"], "done") << final.dump();
    // waiting_login appears once although signin_answers is 3, and the run then goes on with
    // opening_tab.
    EXPECT_EQ(stages(), (std::vector<std::string>{"opening", "waiting_login", "opening_tab", "downloading",
                                                  "importing", "done"}));

    // Far more than the run can use up before its waiting time ends, so the sign-in never
    // succeeds.
    site.signin_answers = 1'000'000;
    t.host().clear_events();
    final = run();
    EXPECT_EQ(final["stage"], "error");
    EXPECT_EQ(final["error"], "Zeitüberschreitung beim Warten auf die Pocket-Queries-Seite (Anmeldung erforderlich).");
    // The failure must also reach the error log, not just the status event.
    EXPECT_GT(db::test::error_log_entries(t, "browser.pq"), 0);
}

TEST_F(PqRunTest, ASwitchOfCollectionEndsTheRunAndWritesNothingIntoTheOther) {
    add_queries(2);
    insert_cache("GC0GONE");
    // Taken before the switch, because conn() follows the active collection and would give the
    // second one afterwards.
    const fs::path first = conn().path();
    // Switches when the second download is announced, so one query has already been fetched but
    // nothing has been imported.
    t.host().on_event = [&](const RecordedEvent& e) {
        if (e.event == kPqStatusEvent && e.payload["stage"] == "downloading" && e.payload["currentPqIndex"] == 2)
            t.call("create_database", {{"name", "Zweite"}});
    };
    const Json final = run({{"archiveMissing", true}});
    t.host().on_event = nullptr;
    EXPECT_EQ(final["stage"], "error");
    EXPECT_EQ(final["error"], browser::pq::kCollectionSwitched);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caches"), 0);  // the second collection
    // Still just GC0GONE: the first query's caches were not written here either.
    EXPECT_EQ(db::test::cache_rows(first), 1);
    auto before = db::Connection::open_read_only(first);
    EXPECT_EQ(before.query_int("SELECT COUNT(*) FROM caches WHERE archived = 1"), 0);
}

TEST_F(PqRunTest, StartFailuresAnswerAndEndTheBanner) {
    // Bad arguments are refused before a status is sent: the stages checked below hold only one
    // "opening", that of the next start.
    EXPECT_EQ(t.err("gc_browser_start_pq_import", {{"settings", {{"markUserField", "zwei"}}}})
                  .rfind("invalid args `settings` for command `gc_browser_start_pq_import`: ", 0),
              0u);
    // Makes the fake views refuse a new tab.
    views.fail.insert("add_view");
    const std::string error = t.err("gc_browser_start_pq_import", {{"settings", Json::object()}});
    EXPECT_EQ(error.rfind("Browser-Tab konnte nicht erstellt werden: ", 0), 0u) << error;
    EXPECT_EQ(stages(), (std::vector<std::string>{"opening", "error"}));
    // The command's answer and the closing status carry the same text.
    EXPECT_EQ(statuses().back()["error"], error);
    EXPECT_FALSE(t.app().subsystem<BrowserState>().pq_job().value.has_value());

    TestApp without_collection;
    EXPECT_EQ(without_collection.err("gc_browser_start_pq_import", {{"settings", Json::object()}}),
              "Keine aktive Datenbank geöffnet. Bitte zuerst eine Datenbank anlegen oder öffnen.");
    // Without a collection the start is refused before the first status.
    EXPECT_TRUE(without_collection.host().events_named(kPqStatusEvent).empty());
}

TEST_F(PqRunTest, WithoutATabThePageWaitsForTheFirstTabOrTheBindingTimesOut) {
    // A browser without tabs: the run leaves its page for the first tab, which binds it.
    // (On the real clock, with the pauses short, so that the binding waits while the browser is shown.)
    TestApp fresh;
    fresh.app().subsystem<BrowserState>().attach_views(&views);
    fresh.ok("create_database", {{"name", "Leer"}});
    add_queries(1);
    // The pacing is shared by the whole process, so the old values are kept and put back right
    // after the start.
    const browser::pq::PqPacing kept = browser::pq::pq_pacing();
    browser::pq::apply_pq_pacing_override(browser::pq::pq_pacing(), "no-pauses");
    fresh.ok("gc_browser_start_pq_import", {{"settings", Json::object()}});
    browser::pq::pq_pacing() = kept;
    // Showing the browser creates its first tab, which the waiting run then uses.
    fresh.ok("gc_browser_sync", {{"visible", true}, {"topOffset", 115.0}});
    wait_until_idle();
    auto events = fresh.host().events_named(kPqStatusEvent);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().payload["stage"], "done") << events.back().payload.dump();
    EXPECT_EQ(events.back().payload["summary"]["imported"], codes[0].size());
    EXPECT_EQ(views.view("gc-browser-tab-1").url, "https://www.geocaching.com/pocket/");  // its first tab

    // Never shown: after 20 seconds the run gives up.
    TestApp unseen;
    unseen.ok("create_database", {{"name", "Leer"}});
    // On the manual clock the 20 seconds pass without real waiting.
    unseen.app().subsystem<BrowserState>().set_clock(clock);
    unseen.ok("gc_browser_start_pq_import", {{"settings", Json::object()}});
    wait_until_idle();
    // The address stays behind as the start page for a first tab, even though the run has given
    // up.
    EXPECT_EQ(browser::get_initial_url(unseen.app().subsystem<BrowserState>()), "https://www.geocaching.com/pocket/");
    events = unseen.host().events_named(kPqStatusEvent);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].payload["error"], "Browser-Tab konnte nicht initialisiert werden.");
    fresh.app().subsystem<BrowserState>().attach_views(nullptr);
}

TEST_F(PqRunTest, ANewStartStopsTheRunningOne) {
    // The first query never arrives, so the older run can't finish by itself before the newer one
    // starts.
    add_queries(2, {Answer::Never});
    bool started_again = false;
    site.before_answer = [&](const std::string& kind) {
        // Only the first click starts another run. Without the flag, the clicks of the newer run
        // would start still more.
        if (kind != "click" || started_again) return;
        started_again = true;
        // From here on the first query arrives, so the newer run can complete it.
        site.queries[0].answer = Answer::Zip;
        // Read before the new start, so that a change of the id shows that the slot has a new
        // owner.
        const auto older = running_job_id();
        call_aside("gc_browser_start_pq_import", {{"settings", Json::object()}});
        // The click is answered only once the newer start holds the slot: on a slow
        // machine the older run would otherwise finish before there is anything to stop.
        for (int i = 0; i < 2000 && running_job_id() == older; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    t.call("gc_browser_start_pq_import", {{"settings", Json::object()}});
    // The count of running imports can be zero for a moment between the two runs. The older run
    // sends three statuses up to its first click, so asking for four keeps the loop from ending in
    // the time before that.
    for (int i = 0; i < 4000 && (browser::pq::running_pq_imports() > 0 || stages().size() < 4); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    wait_until_idle();
    site.before_answer = nullptr;
    const auto s = stages();
    EXPECT_EQ(std::count(s.begin(), s.end(), "opening"), 2);
    EXPECT_EQ(std::count(s.begin(), s.end(), "cancelled"), 1);  // the older worker's own end
    EXPECT_EQ(s.back(), "done");
    // The newer run's waiter was never taken away by the older one.
    EXPECT_EQ(statuses().back()["summary"]["warnings"], Json::array());
    EXPECT_EQ(statuses().back()["summary"]["housekeeping"]["pqsDownloaded"], 2);
}

TEST_F(PqRunTest, PageFailuresThatEndTheRun) {
    add_queries(1);
    site.page_scripts_fail = true;
    Json final = run();
    EXPECT_EQ(final["error"], "Browser-Skriptfehler: kaputt");  // the readiness check's, once its time is up
    site.page_scripts_fail = false;

    // The run's tab closed under it.
    bool closed = false;
    // Closes the tab at the first state question only. Tab 1 is the fixture's and tab 2 the first
    // run's, so this run has tab 3.
    site.before_answer = [&](const std::string& kind) {
        if (kind == "state" && !std::exchange(closed, true)) call_aside("gc_browser_close_tab", {{"tabId", 3}});
    };
    // Keeps the run asking for the page's state, so that it is still waiting there when its tab
    // goes.
    site.signin_answers = 1'000'000;
    t.host().clear_events();
    final = run();
    site.before_answer = nullptr;
    EXPECT_EQ(final["error"], "Der Browser-Tab wurde geschlossen.");
}

TEST_F(PqRunTest, CancelEndsTheRunInAPauseAndAgainWhenTheWorkerStops) {
    add_queries(2, {Answer::Never});
    // The manual clock would let the wait for the missing download pass at once. In real time the
    // cancel arrives while the run is still waiting.
    t.app().subsystem<BrowserState>().set_clock(browser::system_clock());
    site.before_answer = [&](const std::string& kind) {
        if (kind == "click") call_aside("gc_browser_cancel_pq_import");
    };
    const Json final = run();
    site.before_answer = nullptr;
    EXPECT_EQ(final["stage"], "cancelled");
    const auto s = stages();
    // One from the command itself, so the panel hears at once, and one from the worker when it
    // ends.
    EXPECT_EQ(std::count(s.begin(), s.end(), "cancelled"), 2);
    EXPECT_EQ(site.seen().back(), "click");  // the second query was never clicked
    // The waiter must be gone, or a later download could be taken for the cancelled query's.
    EXPECT_FALSE(t.app().subsystem<BrowserState>().downloads().pq_download_waiter.value.has_value());
    EXPECT_EQ(downloads_left(), std::vector<std::string>{});
    // Without a run the command does nothing.
    t.host().clear_events();
    EXPECT_EQ(t.ok("gc_browser_cancel_pq_import"), Json());
    EXPECT_TRUE(statuses().empty());
}

}  // namespace
}  // namespace sorvane::testing
