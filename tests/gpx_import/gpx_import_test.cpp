// import_gpx_files through the dispatch: counts, warnings, page data of a
// browser download, the failures that end an import, and the clean-up.
#include "gpx/gpx_import.h"
#include "gpx_text.h"
#include "import_fixture.h"
#include "core/user_error.h"
#include "zip_builder.h"
#include "db/fts/description_drainer.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

namespace sorvane::gpx::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class GpxImportTest : public ImportTest {};

TEST_F(GpxImportTest, NothingToImportAnswersTheCurrentCountAndStartsTheIndexDrain) {
    exec("INSERT INTO caches (gc_code, name, lat, lon) VALUES ('GC1', 'c', 1, 2)");
    const Json summary = import({});
    // An empty path list is a success with zero counts, not an error; totalInDb still reports the
    // row inserted above.
    EXPECT_EQ(summary.dump(),
              R"({"filesProcessed":0,"imported":0,"updated":0,"waypointsImported":0,"waypointsUpdated":0,)"
              R"("logsImported":0,"logsUpdated":0,"skipped":0,"totalInDb":1,"warnings":[]})");
    // The drain runs on after the call has answered, so the pending and index tables are read only
    // once it has finished.
    wait_for_index_drain();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_pending"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_fts"), 1);
}

TEST_F(GpxImportTest, ReImportingAFileUpdatesEverything) {
    // The third log has no id. It still has to be recognised on the second import, or logsUpdated
    // would stay at 2 and a duplicate would be inserted.
    CacheText cache{.code = "GC1AB", .logs = {{.id = "1"}, {.id = "2"}, {}}};
    const std::string file = write_file("one.gpx", gpx_document(cache_wpt(cache) + bare_wpt("GCX", 1, 2) +
                                                                "<wpt lat=\"abc\" lon=\"1\"><name>n</name></wpt>"));
    const Json first = import({file});
    // GC1AB and the bare GCX make 2; the wpt whose latitude is no number is the one skipped.
    EXPECT_EQ(first["imported"], 2);
    EXPECT_EQ(first["logsImported"], 3);
    EXPECT_EQ(first["skipped"], 1);
    const Json second = import({file});
    EXPECT_EQ(second["imported"], 0);
    EXPECT_EQ(second["updated"], 2);
    EXPECT_EQ(second["logsImported"], 0);
    EXPECT_EQ(second["logsUpdated"], 3);
    EXPECT_EQ(second["totalInDb"], 2);
}

TEST_F(GpxImportTest, AFileThatIsNotGpxBecomesAWarningThatNamesIt) {
    const std::string a = write_file("a.gpx", caches_document({"GCA1"}));
    const std::string b = write_file("b.gpx", "this is not XML <");
    const std::string c = write_file("c.gpx", caches_document({"GCC1"}));
    // One good and one broken entry in the same archive: the broken one must not take the good one
    // with it.
    write_zip(files / "d.zip", {{"gut.gpx", caches_document({"GCD1"})}, {"kaputt.gpx", "<gpx><wpt lat=</gpx>"}});
    const Json summary = import({a, b, c, (files / "d.zip").string()});
    // Files that were read count, not paths: a.gpx, c.gpx and gut.gpx inside the archive make 3
    // out of 4 paths.
    EXPECT_EQ(summary["filesProcessed"], 3);
    // ASSERT rather than EXPECT, because indexing a const JSON array past its end is undefined.
    ASSERT_EQ(summary["warnings"].size(), 2u);
    // Just the start is compared, since the XML parser's own message follows it.
    EXPECT_THAT(summary["warnings"][0].get<std::string>(), StartsWith("b.gpx: Ungültiges GPX/XML-Format: "));
    EXPECT_THAT(summary["warnings"][1].get<std::string>(), StartsWith("d.zip / kaputt.gpx: Ungültiges GPX/XML-Format: "));
    EXPECT_EQ(summary["totalInDb"], 3);
}

TEST_F(GpxImportTest, AFileThatIsNotGpxIsNamedWhenReadWholeForPageData) {
    const std::string b = write_file("GC1ABC.gpx", "this is not XML <");
    // A single browser download with page points has to give the same warning, file name included,
    // as the plain import above.
    const Json summary = import({b}, {{"fromBrowser", true}, {"pageFavoritePoints", 5}});
    ASSERT_EQ(summary["warnings"].size(), 1u);
    EXPECT_THAT(summary["warnings"][0].get<std::string>(), StartsWith("GC1ABC.gpx: Ungültiges GPX/XML-Format: "));
}

TEST_F(GpxImportTest, ArchivesWithoutGpxOrThatCannotBeReadBecomeWarnings) {
    write_zip(files / "b.zip", {{"readme.txt", "x"}});
    // The upper-case extension still has to be taken as an archive; the warning expected below is
    // the one for a bad ZIP, not for bad XML.
    const std::string junk = write_file("c.ZIP", "no archive");
    // Drops earlier events so that the loop at the end sees this import alone.
    t.host().clear_events();
    const Json summary = import({(files / "b.zip").string(), junk});
    EXPECT_EQ(summary["filesProcessed"], 0);
    EXPECT_THAT(summary["warnings"][0].get<std::string>(), "b.zip: Keine GPX-Dateien im ZIP-Archiv gefunden.");
    EXPECT_THAT(summary["warnings"][1].get<std::string>(), StartsWith("c.ZIP: Ungültiges ZIP-Archiv: "));
    // Neither archive yields a file to read, so no parsing stage may be announced.
    for (const auto& e : t.host().events_named("transfer-progress")) EXPECT_NE(e.payload["stage"], "parsing");
}

TEST_F(GpxImportTest, AMissingFileBecomesAWarningWithItsPath) {
    const Json summary = import({(files / "gone.gpx").string()});
    // The path is in the message itself, after the file name that starts every warning about a
    // file here; the system's reason follows and is not compared.
    EXPECT_THAT(summary["warnings"][0].get<std::string>(),
                StartsWith("gone.gpx: Datei '" + (files / "gone.gpx").string() + "' konnte nicht gelesen werden: "));
}

TEST_F(GpxImportTest, PageFavouritePointsApplyToTheOneCacheOfABrowserDownload) {
    const std::string single = write_file("GC1ABC.gpx", caches_document({"GC1ABC"}));
    const std::string pair = write_file("two.gpx", caches_document({"GC2A", "GC2B"}));
    write_zip(files / "one.zip", {{"GC3ABC.gpx", caches_document({"GC3ABC"})}});
    const Json browser = {{"fromBrowser", true}, {"pageFavoritePoints", 12}};
    // The 12 points are stored when four things hold together: the call comes from the browser, it
    // has one path, that path is a plain GPX file with one cache, and the page code is null or
    // equals the cache's code in any letter case. The rows after the first two break one condition
    // each and expect NULL.
    const struct {
        const char* what;
        std::vector<std::string> paths;
        Json page_code;
        bool from_browser;
        const char* code;
        const char* expected;
    } cases[] = {
        {"the page's code in other case", {single}, "gc1abc", true, "GC1ABC", "12"},
        {"no page code", {single}, nullptr, true, "GC1ABC", "12"},
        {"another listing's code", {single}, "GC1ABD", true, "GC1ABC", "NULL"},
        {"not from the browser", {single}, "GC1ABC", false, "GC1ABC", "NULL"},
        {"two caches in the file", {pair}, nullptr, true, "GC2A", "NULL"},
        {"two files", {single, pair}, nullptr, true, "GC1ABC", "NULL"},
        {"an archive", {(files / "one.zip").string()}, nullptr, true, "GC3ABC", "NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case stores 12 for GC1ABC. Without the delete, a later case for the same code
        // could find that old value where it expects NULL.
        exec("DELETE FROM caches");
        // Works on a copy, so the shared arguments stay unchanged from case to case.
        Json args = browser;
        args["fromBrowser"] = c.from_browser;
        args["pageFavoriteGcCode"] = c.page_code;
        import(c.paths, args);
        EXPECT_EQ(cache_column(c.code, "favorite_points"), c.expected);
    }
}

TEST_F(GpxImportTest, PageFavouritePointsAreDroppedWhenTheSettingIsOff) {
    // The temporary from lock() ends with this statement, so it is gone before the import needs
    // the state itself.
    t.app().state().lock()->config.scrape_favorite_points = false;
    const std::string single = write_file("GC1ABC.gpx", caches_document({"GC1ABC"}));
    import({single}, {{"fromBrowser", true}, {"pageFavoritePoints", 12}});
    EXPECT_EQ(cache_column("GC1ABC", "favorite_points"), "NULL");
}

TEST_F(GpxImportTest, TheCacherNameOfTheSettingsFindsTheOwnFoundLog) {
    // Padding and letter case differ from the log's "finder" on purpose: the name must match after
    // trimming and without regard to case.
    t.app().state().lock()->config.cacher_name = "  Finder ";
    // The symbol is the plain "Geocache", so the found flag has to come from the log and not from
    // the symbol.
    CacheText cache{.code = "GC1", .sym = "Geocache", .logs = {{.id = "55", .date = "2021-03-04T00:00:00Z",
                                                                 .type = "Found it", .finder = "finder"}}};
    import({write_file("f.gpx", gpx_document(cache_wpt(cache)))});
    EXPECT_EQ(cache_column("GC1", "found"), "1");
    EXPECT_EQ(cache_column("GC1", "found_log_id"), "55");
}

TEST_F(GpxImportTest, AReImportKeepsFoundAndCorrectedCoordinates) {
    const std::string file = write_file("c.gpx", caches_document({"GC1"}));
    import({file});
    // The file says 50.0, 8.0 and holds no found log, so these values can survive the second
    // import only if the merge protects them.
    exec("UPDATE caches SET found = 1, has_corrected_coords = 1, lat = 49.25, lon = 7.25");
    import({file});
    EXPECT_EQ(cache_column("GC1", "found"), "1");
    EXPECT_EQ(cache_column("GC1", "lat || ',' || lon"), "'49.25,7.25'");
    // The position in the file isn't lost: it goes into the original coordinates, while lat and
    // lon keep the correction.
    EXPECT_EQ(cache_column("GC1", "orig_lat || ',' || orig_lon"), "'50.0,8.0'");
}

// The file is written while it is read; a correction marker far behind its
// cache still merges the cache as if the whole file had been read first.
TEST_F(GpxImportTest, AMarkerBatchesBehindItsCacheMergesAsInOneRead) {
    import({write_file("c.gpx", caches_document({"GC1"}))});
    // The stored originals differ from the 50.0, 8.0 of the file, so the last check can tell which
    // of the two was kept.
    exec("UPDATE caches SET has_corrected_coords = 1, lat = 49.25, lon = 7.25, orig_lat = 47.5, orig_lon = 6.5");
    std::string body = cache_wpt({.code = "GC1"});
    // 300 caches with 1200 characters of description each put more than 360,000 characters between
    // GC1 and its marker, enough for GC1 to be handled long before the marker is read.
    for (int i = 0; i < 300; ++i) body += cache_wpt({.code = "GCF" + std::to_string(i), .long_description = std::string(1200, 'x')});
    // The parent is derived from the code, so PK1 belongs to GC1; the name is what marks GC1 as
    // corrected.
    body += waypoint_wpt("PK1", "Corrected Coordinates");
    const Json summary = import({write_file("late.gpx", gpx_document(body))});
    // The 300 fillers are new and GC1 was stored before, so it counts as the one update.
    EXPECT_EQ(summary["imported"], 300);
    EXPECT_EQ(summary["updated"], 1);
    EXPECT_EQ(summary["waypointsImported"], 1);
    // The record is corrected too: its position wins, the stored originals stay.
    EXPECT_EQ(cache_column("GC1", "has_corrected_coords || ',' || lat || ',' || orig_lat"), "'1,50.0,47.5'");
}

TEST_F(GpxImportTest, ABareWaypointNamedLikeAStoredCacheLeavesItsListing) {
    import({write_file("c.gpx", caches_document({"GC1"}))});
    import({write_file("gps.gpx", gpx_document(bare_wpt("GC1", 50.5, 8.5)))});
    EXPECT_EQ(cache_column("GC1", "cache_type || '|' || container || '|' || owner || '|' || encoded_hints"),
              "'Traditional Cache|Small|Owner|under the stone'");
    // The document has the ampersand as an XML entity; the stored text is decoded.
    EXPECT_EQ(cache_column("GC1", "long_description"), "'Long & more'");
}

TEST_F(GpxImportTest, WaypointsOfAnotherCacheAndForeignLogsBecomeWarnings) {
    import({write_file("a.gpx", gpx_document(cache_wpt({.code = "GC1", .logs = {{.id = "9"}}}) +
                                             waypoint_wpt("PK1", "parking")))});
    // Log 9 and waypoint PK1 are both stored for GC1 by now. The second file claims them for GC2,
    // the waypoint through an explicit parent element, as its code alone would lead back to GC1.
    const Json summary =
        import({write_file("b.gpx", gpx_document(cache_wpt({.code = "GC2", .logs = {{.id = "9"}}}) +
                                                 "<wpt lat=\"1\" lon=\"2\"><name>PK1</name><parent>GC2</parent></wpt>"))});
    EXPECT_THAT(summary["warnings"],
                ElementsAre("Log '9' gehört zu Cache 'GC1' und wurde für 'GC2' nicht übernommen.",
                            "Wegpunkt 'PK1' gehört zu Cache 'GC1' und wurde für 'GC2' nicht übernommen."));
    // The first owner keeps both rows; a conflict leads to a warning and not to a move.
    EXPECT_EQ(quoted("cache_logs", "gc_code"), "'GC1'");
    EXPECT_EQ(quoted("waypoints", "parent_gc_code"), "'GC1'");
}

TEST_F(GpxImportTest, WithoutACollectionTheImportFailsAndIsLogged) {
    sorvane::testing::TestApp fresh;
    const std::string file = write_file("c.gpx", caches_document({"GC1"}));
    EXPECT_EQ(fresh.err("import_gpx_files", {{"paths", {file}}}), kNoActiveDbLong);
    // Reads the log in the data folder of the fresh app, since that is the app whose import
    // failed.
    std::ifstream in(fresh.data_dir() / "error.log");
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_THAT(log, HasSubstr(std::string("[import.gpx] ") + kNoActiveDbLong));
}

TEST_F(GpxImportTest, AFailingFileKeepsTheEarlierFilesAndIsLoggedOnce) {
    // Refuses the second cache of b.gpx, so GCB0 has been accepted by the time the file fails.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON caches WHEN NEW.gc_code = 'GCB1' BEGIN SELECT RAISE(ABORT, 'boom'); END");
    const std::string a = write_file("a.gpx", caches_document({"GCA1"}));
    const std::string b = write_file("b.gpx", caches_document({"GCB0", "GCB1"}));
    EXPECT_EQ(t.err("import_gpx_files", {{"paths", {a, b}}}), "Fehler beim Speichern von 'GCB1': boom");
    // GCA1 remains and GCB0 is gone: what an earlier file saved stays, while the failing file is
    // undone as a whole.
    EXPECT_EQ(count("SELECT COUNT(*) FROM caches"), 1);
    EXPECT_FALSE(fts::description_drainer(t.app()).building()) << "no drain starts after a failure";
    // The row of GCA1 still waits for the index, which confirms that nothing drained it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_pending"), 1);
    EXPECT_EQ(error_log_entries("import.gpx"), 1);
}

// The extraction folders go when the import ends, whether it succeeded or not.
TEST_F(GpxImportTest, UnpackedArchivesAreRemovedOnSuccessAndOnFailure) {
    sorvane::testing::TempDir base;
    write_zip(files / "pq.zip", {{"x.gpx", caches_document({"GCZ1"})}});
    // Calls the import directly instead of by command name, because the request lets the test
    // choose the extraction folder and look into it afterwards.
    GpxImportRequest request;
    request.paths = {(files / "pq.zip").string()};
    request.extraction_base = base.path() / "sorvane-zip-import";
    const ImportSummary done = import_gpx_files(t.app(), request);
    EXPECT_EQ(done.imported, 1u);
    // is_empty throws for a path that doesn't exist, so the base folder itself has to remain and
    // only its content goes.
    EXPECT_TRUE(fs::is_empty(request.extraction_base));

    // Without a WHEN clause the trigger refuses any new cache, so the import fails after the
    // archive has been unpacked.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON caches BEGIN SELECT RAISE(ABORT, 'boom'); END");
    // Same path with new content, so the request can be used again as it is.
    write_zip(files / "pq.zip", {{"y.gpx", caches_document({"GCZ2"})}});
    EXPECT_THROW(import_gpx_files(t.app(), request), UserError);
    EXPECT_TRUE(fs::is_empty(request.extraction_base));
}

TEST_F(GpxImportTest, ArgumentsAreCheckedBeforeAnyWork) {
    // A string where a list is expected; the message has to name the argument.
    EXPECT_THAT(t.err("import_gpx_files", {{"paths", "a.gpx"}}), StartsWith("invalid args `paths`"));
}

}  // namespace
}  // namespace sorvane::gpx::test
