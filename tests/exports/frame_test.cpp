// The export frame through the dispatch: the checks before loading, what the
// progress events say, the lock while a writer runs, and how files are
// written: beside the target first, so a failure leaves an earlier file as it was.
#include "export_fixture.h"

#include "exports/export_frame.h"

#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

namespace sorvane::exports::test {
namespace {

namespace fs = std::filesystem;
using sorvane::testing::TestApp;

// The commands that take gcCodes. The two page exports are not among them, as they are handed
// finished content.
const std::vector<std::string> kCacheExports = {"export_gpx_file", "export_ggz_file", "export_kml_file",
                                                "export_geojson_file", "export_garmin_poi_csv_file",
                                                "export_html_tour_file"};

// Adds the arguments that only the KML and HTML commands are given, so a test can run the whole
// list through one call.
Json args_for(const std::string& command, const std::string& path, const Json& codes) {
    Json a = {{"path", path}, {"gcCodes", codes}};
    if (command == "export_kml_file") a["docName"] = "D", a["lang"] = "de";
    if (command == "export_html_tour_file") a["title"] = "T", a["lang"] = "de";
    return a;
}

// Files in the folder whose names start with the temporary prefix.
int leftovers(const fs::path& folder) {
    int n = 0;
    // Looks at this folder only, not below it. rfind from position 0 matches nothing but the start
    // of the name.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".sorvane-partial-", 0) == 0) ++n;
    return n;
}

class FrameTest : public ExportTest {};

// Covers an empty list and a list in which no code is known. GC1 is in the collection and "gc1"
// still finds nothing, so codes are matched by exact case.
TEST_F(FrameTest, NothingToExportIsRefusedBeforeAnythingIsWritten) {
    add_cache("GC1");
    for (const std::string& command : kCacheExports) {
        SCOPED_TRACE(command);
        EXPECT_EQ(t.err(command, args_for(command, out("x"), Json::array())), "Keine Caches zum Exportieren vorhanden.");
        EXPECT_EQ(t.err(command, args_for(command, out("x"), {"GC9", "gc1"})), "Keine Caches zum Exportieren vorhanden.");
    }
    // The refusal must leave no trace in the folder, neither a target nor a temporary file.
    EXPECT_TRUE(fs::is_empty(files.path()));
    TestApp without_collection;
    for (const std::string& command : kCacheExports) {
        SCOPED_TRACE(command);
        // Without a collection the empty list still gets its own message, so that check comes
        // before the one for an open database; only a list with a code reaches the latter.
        EXPECT_EQ(without_collection.err(command, args_for(command, out("x"), Json::array())),
                  "Keine Caches zum Exportieren vorhanden.");
        EXPECT_EQ(without_collection.err(command, args_for(command, out("x"), {"GC1"})),
                  "Keine aktive Datenbank geöffnet.");
    }
    EXPECT_TRUE(fs::is_empty(files.path()));
}

// Three codes are asked for and two caches are written, since GC404 is dropped and GC1 appears
// twice. Its single waypoint is then counted twice as well.
TEST_F(FrameTest, UnknownCodesAreSkippedAndRepeatsWrittenTwice) {
    add_cache("GC1");
    add_waypoint("WP1", "GC1");
    // Drops what the setup has sent, so that the steps below belong to this export alone.
    t.host().clear_events();
    const Json r = t.ok("export_geojson_file", {{"path", out("a")}, {"gcCodes", {"GC1", "GC404", "GC1"}}});
    EXPECT_EQ(r.dump(), Json({{"path", out("a.geojson")}, {"cachesExported", 2}, {"waypointsExported", 2},
                              {"logsExported", 0}}).dump());
    std::vector<std::string> steps;
    for (const auto& e : t.host().events_named("transfer-progress")) {
        const Json& p = e.payload;
        EXPECT_EQ(p["kind"], "export");
        EXPECT_EQ(p["label"], "GeoJSON");
        EXPECT_TRUE(p["fileIndex"].is_null());
        steps.push_back(p["stage"].get<std::string>() + " " + p["current"].dump() + "/" + p["total"].dump());
    }
    // Has to stop the test if it fails, because the lines below index from the end.
    ASSERT_GE(steps.size(), 3u);
    // The total is the number of codes asked for, not of caches found: the unknown code counts
    // towards 3/3.
    EXPECT_EQ(steps.front(), "loading 0/3");
    EXPECT_EQ(steps[steps.size() - 2], "loading 3/3");
    EXPECT_EQ(steps.back(), "writing 0/0");
}

// An extension is added only where the name has none. "c.gpx" keeps its own even when a ZIP is
// asked for, "h." counts as having one, and ".kmz" is a name that merely starts with a dot, so it
// becomes ".kmz.kmz".
TEST_F(FrameTest, LabelsAndExtensions) {
    add_cache("GC1");
    struct Case {
        std::string command;
        Json extra;
        std::string path, written, label;
    };
    const std::vector<Case> cases = {
        {"export_gpx_file", Json::object(), "a", "a.gpx", "GPX"},
        {"export_gpx_file", {{"asZip", true}}, "b", "b.zip", "GPX (ZIP)"},
        {"export_gpx_file", {{"asZip", true}}, "c.gpx", "c.gpx", "GPX (ZIP)"},
        {"export_ggz_file", Json::object(), "d", "d.ggz", "Garmin GGZ"},
        {"export_kml_file", Json::object(), "e", "e.kmz", "KMZ"},
        {"export_kml_file", Json::object(), "f.KML", "f.KML", "KML"},
        {"export_kml_file", Json::object(), "g.txt", "g.txt", "KMZ"},
        {"export_kml_file", Json::object(), ".kmz", ".kmz.kmz", "KMZ"},
        {"export_geojson_file", Json::object(), "h.", "h.", "GeoJSON"},
        {"export_garmin_poi_csv_file", Json::object(), "i", "i.csv", "Garmin POI-CSV"},
        {"export_html_tour_file", Json::object(), "j", "j.html", "HTML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Json a = args_for(c.command, out(c.path), {"GC1"});
        // Merged last, so a row's flags win over the common arguments.
        a.update(c.extra);
        t.host().clear_events();
        EXPECT_EQ(t.ok(c.command, a)["path"], out(c.written));
        EXPECT_TRUE(fs::is_regular_file(out(c.written)));
        // The last event is used, so the label has to hold to the end of the export.
        EXPECT_EQ(t.host().events_named("transfer-progress").back().payload["label"], c.label);
    }
    // A plain KML under another extension is still a KML text; .kmz is an archive.
    EXPECT_EQ(read_file(out("g.txt")).substr(0, 5), "<?xml");
    EXPECT_EQ(read_file(out("e.kmz")).substr(0, 2), "PK");
}

// The hook runs between loading and writing. From there a second thread asks for the lock, as
// another command would, and has five seconds to get it.
TEST_F(FrameTest, TheLockIsFreeWhileAWriterRuns) {
    add_cache("GC1");
    bool lock_was_free = false;
    set_before_writing_hook([&] {
        // The async policy forces a real thread; a deferred task would never report ready.
        auto attempt = std::async(std::launch::async, [&] { auto state = t.app().state().lock(); });
        lock_was_free = attempt.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    });
    t.ok("export_gpx_file", {{"path", out("a.gpx")}, {"gcCodes", {"GC1"}}});
    // The hook refers to local variables, so it has to be taken out before they go out of scope.
    set_before_writing_hook(nullptr);
    EXPECT_TRUE(lock_was_free);
}

// The lock is taken only to pin the state the export reads: an edit while the
// caches load goes through at once and does not show in the file.
TEST_F(FrameTest, TheLockIsFreeWhileTheCachesLoadAndAnEditMeanwhileIsNotExported) {
    add_cache("GC1", "Vorher");
    add_cache("GC2");
    bool lock_was_free = false, edited = false;
    std::future<void> attempt;  // outlives the handler: a held lock fails the test instead of hanging it
    t.host().on_event = [&](const sorvane::testing::RecordedEvent& e) {
        // Waits for the first loading step past 0, when the export has begun reading, and acts
        // once only. The event name is tested first because the payload keys are looked up after
        // it.
        if (edited || e.event != "transfer-progress" || e.payload["stage"] != "loading" || e.payload["current"] == 0)
            return;
        // Set before the edit starts, so later progress events do not start a second one.
        edited = true;
        attempt = std::async(std::launch::async, [&] {
            auto state = t.app().state().lock();
            state->connection->exec("UPDATE caches SET name = 'Nachher' WHERE gc_code = 'GC1'");
        });
        lock_was_free = attempt.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    };
    t.ok("export_gpx_file", {{"path", out("a.gpx")}, {"gcCodes", {"GC1", "GC2"}}});
    t.host().on_event = nullptr;
    EXPECT_TRUE(edited);
    EXPECT_TRUE(lock_was_free);
    // The edit went through while the export was running, yet the file must hold the old name.
    const std::string gpx = read_file(out("a.gpx"));
    EXPECT_NE(gpx.find("Vorher"), std::string::npos);
    EXPECT_EQ(gpx.find("Nachher"), std::string::npos);
}

// An exception thrown from the hook stands for a fault the writer does not expect. Its text is put
// behind a fixed prefix and reaches the caller, and the file already at the target is not touched.
TEST_F(FrameTest, AnUnexpectedFailureIsAnsweredAndNotLogged) {
    add_cache("GC1");
    write_file(out("a.gpx"), "earlier");
    set_before_writing_hook([] { throw std::runtime_error("kaputt"); });
    EXPECT_EQ(t.err("export_gpx_file", {{"path", out("a.gpx")}, {"gcCodes", {"GC1"}}}),
              "Export-Task fehlgeschlagen: kaputt");
    set_before_writing_hook(nullptr);
    EXPECT_EQ(read_file(out("a.gpx")), "earlier");
    // Passes when there is no log at all, or when there is one without the message.
    EXPECT_FALSE(fs::exists(t.data_dir() / "error.log") && read_file(t.data_dir() / "error.log").find("kaputt") != std::string::npos);
}

// A full disk, as the process file-size limit: every format fails with its
// text, the earlier file stays byte for byte and no partial file is left.
TEST_F(FrameTest, AFailedWriteKeepsTheEarlierFile) {
    // 100000 random bytes give 200000 hex digits, which Deflate cannot bring below about 100000
    // bytes. Either column alone therefore exceeds the 4096-byte limit, in the packed formats too.
    add_cache("GC1", "Cache", "personal_note = hex(randomblob(100000)), short_description = hex(randomblob(100000))");
    struct Case {
        std::string command;
        Json extra;
        std::string file, text_start;
    };
    const std::vector<Case> cases = {
        {"export_gpx_file", Json::object(), "a.gpx", "GPX-Datei '"},
        {"export_gpx_file", {{"asZip", true}}, "a.zip", "Schreiben von 'a.gpx' fehlgeschlagen: "},
        {"export_ggz_file", Json::object(), "a.ggz", "GGZ-Archiv konnte nicht abgeschlossen werden: "},
        {"export_kml_file", Json::object(), "a.kml", "KML-Datei '"},
        {"export_kml_file", Json::object(), "a.kmz", "KMZ-Schreibfehler: "},
        {"export_geojson_file", Json::object(), "a.geojson", "GeoJSON-Datei '"},
        {"export_html_tour_file", Json::object(), "a.html", "HTML-Tourliste '"},
    };
    // By default this signal ends the process when the limit is passed. Ignored, it lets the write
    // call fail with an error the export can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Written before the limit is lowered, so the earlier file is complete.
        write_file(out(c.file), "earlier export");
        Json a = args_for(c.command, out(c.file), {"GC1"});
        a.update(c.extra);
        rlimit small = saved;
        // Only the soft limit is lowered, as it can be raised again without special rights. It
        // applies just around the export call, and the checks afterwards run under the old one.
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        const std::string error = t.err(c.command, a);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(error.substr(0, c.text_start.size()), c.text_start) << error;
        EXPECT_EQ(read_file(out(c.file)), "earlier export");
        // The target being intact is not enough: the temporary file beside it must be gone too.
        EXPECT_EQ(leftovers(files.path()), 0);
    }
}

TEST_F(FrameTest, ModesAndLinks) {
    add_cache("GC1");
    const Json codes = {"GC1"};
    // New: a plain create's mode; replaced: its own mode kept.
    const mode_t mask = ::umask(022);
    t.ok("export_geojson_file", {{"path", out("new.geojson")}, {"gcCodes", codes}});
    EXPECT_EQ(fs::status(out("new.geojson")).permissions(), fs::perms(0644));
    write_file(out("kept.geojson"), "x");
    // 0600 differs from what a new file would get, so a replacement that lost the old mode would
    // show.
    fs::permissions(out("kept.geojson"), fs::perms(0600));
    t.ok("export_geojson_file", {{"path", out("kept.geojson")}, {"gcCodes", codes}});
    EXPECT_EQ(fs::status(out("kept.geojson")).permissions(), fs::perms(0600));
    ::umask(mask);
    // A link: the file it leads to is replaced, the link stays.
    fs::create_directory(out("real"));
    write_file(out("real/target.csv"), "x");
    fs::create_symlink(out("real/target.csv"), out("link.csv"));
    t.ok("export_garmin_poi_csv_file", {{"path", out("link.csv")}, {"gcCodes", codes}});
    EXPECT_TRUE(fs::is_symlink(out("link.csv")));
    // The row starts with the longitude in six decimals, which shows that the content arrived
    // behind the link.
    EXPECT_EQ(read_file(out("real/target.csv")).substr(0, 9), "8.250000,");
    // A missing folder is created for a cache export.
    t.ok("export_gpx_file", {{"path", out("neu/tiefer/a.gpx")}, {"gcCodes", codes}});
    EXPECT_TRUE(fs::is_regular_file(out("neu/tiefer/a.gpx")));
}

// Each target fails for a different reason: a directory in its place, a plain file used as a
// folder, a FIFO, a device behind a link, a missing folder and, where it can be tested, a
// read-only one. The message must carry the format's own prefix and a reason after it.
TEST_F(FrameTest, UnwritableTargetsAreRefusedWithTheSystemsText) {
    add_cache("GC1");
    fs::create_directory(out("ordner.gpx"));
    write_file(out("datei"), "x");
    ::mkfifo(out("rohr.geojson").c_str(), 0644);
    // The link's own name looks like an ordinary CSV file; only following it shows the device.
    fs::create_symlink("/dev/null", out("geraet.csv"));
    fs::create_directory(out("nurlesen"));
    fs::permissions(out("nurlesen"), fs::perms(0555));
    struct Case {
        std::string command, path, text_start;
    };
    // Root is not held back by permission bits, so the read-only folder would not fail there and
    // its row is added for other users only.
    const bool root = ::geteuid() == 0;
    std::vector<Case> cases = {
        {"export_gpx_file", out("ordner.gpx"), "GPX-Datei '" + out("ordner.gpx") + "' konnte nicht geschrieben werden: "},
        {"export_gpx_file", out("datei/a.gpx"), "GPX-Datei '" + out("datei/a.gpx") + "' konnte nicht geschrieben werden: "},
        {"export_geojson_file", out("rohr.geojson"), "GeoJSON-Datei '" + out("rohr.geojson") + "' konnte nicht geschrieben werden: Der Pfad"},
        {"export_garmin_poi_csv_file", out("geraet.csv"),
         "Garmin POI-CSV '" + out("geraet.csv") + "' konnte nicht geschrieben werden: Der Pfad"},
        {"export_ggz_file", out("ordner.gpx"), "GGZ-Datei '" + out("ordner.gpx") + "' konnte nicht erstellt werden: "},
        {"export_kml_file", out("ordner.gpx"), "KML-Datei '"},
        {"export_csv_file", out("fehlt/a.csv"), "CSV-Datei konnte nicht gespeichert werden: "},
        {"export_stats_html_file", out("ordner.gpx"), "HTML-Statistik konnte nicht gespeichert werden: "},
    };
    if (!root) cases.push_back({"export_html_tour_file", out("nurlesen/a.html"), "HTML-Tourliste '"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Json a = args_for(c.command, c.path, {"GC1"});
        // The page exports take finished content in place of a list of codes.
        if (c.command == "export_csv_file" || c.command == "export_stats_html_file") a = {{"path", c.path}, {"content", "x"}};
        const std::string error = t.err(c.command, a);
        EXPECT_EQ(error.substr(0, c.text_start.size()), c.text_start) << error;
        EXPECT_GT(error.size(), c.text_start.size()) << "the system's text is missing";
    }
    EXPECT_TRUE(fs::is_directory(out("ordner.gpx")));
    EXPECT_EQ(read_file(out("datei")), "x");
    // Still a FIFO, so it was not replaced by a regular file. The check on the link further down
    // goes the same way: it is still a link, and status follows it to the character device.
    EXPECT_EQ(fs::status(out("rohr.geojson")).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_symlink(out("geraet.csv")));
    EXPECT_EQ(fs::status(out("geraet.csv")).type(), fs::file_type::character);
    // Unlike the cache exports, a page export does not create a missing folder.
    EXPECT_FALSE(fs::exists(out("fehlt")));
    EXPECT_EQ(leftovers(files.path()), 0);
    // Gives the folder its write permission back, so that clearing up is not hindered by it.
    fs::permissions(out("nurlesen"), fs::perms(0755));
}

// The main file is overwritten without question, but a waypoint file that no export wrote is not.
// The name is derived from the main one: tour.gpx leads to tour_wpts.gpx.
TEST_F(FrameTest, TheWaypointFileReplacesOnlyAnEarlierOne) {
    add_cache("GC1");
    add_waypoint("WP1", "GC1");
    const Json a = {{"path", out("tour.gpx")}, {"gcCodes", {"GC1"}}, {"separateWaypointsFile", true}};
    write_file(out("tour.gpx"), "earlier main");
    write_file(out("tour_wpts.gpx"), "a file of the user's");
    EXPECT_EQ(t.err("export_gpx_file", a),
              "Wegpunkt-GPX '" + out("tour_wpts.gpx") + "' existiert bereits und wird nicht überschrieben.");
    // The conflict must be found before the main file is replaced, or a refused export would leave
    // half a result.
    EXPECT_EQ(read_file(out("tour.gpx")), "earlier main");
    EXPECT_EQ(read_file(out("tour_wpts.gpx")), "a file of the user's");
    fs::remove(out("tour_wpts.gpx"));
    t.ok("export_gpx_file", a);
    t.ok("export_gpx_file", a);  // an earlier export's waypoint file is replaced
    EXPECT_NE(read_file(out("tour_wpts.gpx")).find("<name>Sorvane Waypoints Export</name>"), std::string::npos);
}

// Runs the flag combinations against two caches, of which only GC1 has waypoints. A null flag acts
// like an absent one, and includeWaypoints set to false wins over a separate file. Waypoints count
// the same whether they stand in the main file or beside it.
TEST_F(FrameTest, GpxFlagTable) {
    add_cache("GC1");
    add_cache("GC2");
    add_waypoint("WP1", "GC1");
    add_waypoint("WP2", "GC1");
    add_log("GC1", "1", "2024-01-01");
    struct Case {
        Json flags;
        bool waypoints_in_main, waypoint_file;
        int waypoints;
    };
    const std::vector<Case> cases = {
        {Json::object(), true, false, 2},
        {{{"includeWaypoints", nullptr}, {"separateWaypointsFile", nullptr}, {"asZip", nullptr}}, true, false, 2},
        {{{"includeWaypoints", false}}, false, false, 0},
        {{{"includeWaypoints", false}, {"separateWaypointsFile", true}}, false, false, 0},
        {{{"separateWaypointsFile", true}}, false, true, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.dump());
        // Numbers the files f1 to f5 in table order. The ZIP check further down reads f5.gpx, so
        // the row with the separate file has to stay fifth.
        const std::string name = "f" + std::to_string(++n);
        Json a = {{"path", out(name + ".gpx")}, {"gcCodes", {"GC1", "GC2"}}};
        a.update(c.flags);
        const Json r = t.ok("export_gpx_file", a);
        EXPECT_EQ(r["waypointsExported"], c.waypoints);
        EXPECT_EQ(r["logsExported"], 1);
        EXPECT_EQ(read_file(out(name + ".gpx")).find("<name>WP1</name>") != std::string::npos, c.waypoints_in_main);
        EXPECT_EQ(fs::exists(out(name + "_wpts.gpx")), c.waypoint_file);
    }
    // A ZIP holds the same documents under the stem's names.
    Json zip = {{"path", out("tour")}, {"gcCodes", {"GC1", "GC2"}}, {"separateWaypointsFile", true}, {"asZip", true}};
    EXPECT_EQ(t.ok("export_gpx_file", zip)["path"], out("tour.zip"));
    std::vector<std::string> names;
    for (const ZipEntry& e : read_zip(out("tour.zip"))) {
        names.push_back(e.name);
        EXPECT_EQ(e.method, 8);  // Deflate
        // DOS dates pack the day, the month times 32 and the years since 1980: 0x21 is 1 + 32, so
        // 1 January 1980. A fixed stamp keeps the archive independent of the clock.
        EXPECT_EQ(e.dos_date, 0x21);
        EXPECT_EQ(e.dos_time, 0);
        EXPECT_EQ(e.external_attributes, 0u);
        EXPECT_FALSE(e.zip64);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"tour.gpx", "tour_wpts.gpx"}));
    // Same codes and same waypoint flag as f5, so the packed main document must match that file
    // byte for byte.
    EXPECT_EQ(read_zip(out("tour.zip"))[0].data, read_file(out("f5.gpx")));
    zip["path"] = out("nowp.zip");
    // GC2 has no waypoints, so despite the flag no second entry is written.
    zip["gcCodes"] = {"GC2"};
    t.ok("export_gpx_file", zip);
    EXPECT_EQ(read_zip(out("nowp.zip")).size(), 1u);
}

// The content is passed through untouched: the byte order mark, the CRLF and the leading equals
// sign all have to arrive as they were sent. Empty content is allowed and gives an empty file.
TEST_F(FrameTest, PageFilesAreWrittenByteForByte) {
    // Hides the fixture's application, which has an open collection; the output folder is still
    // the fixture's.
    TestApp t;  // they need no collection
    const std::string csv = "\xEF\xBB\xBF\"=1+1\",\"a\"\r\n";
    EXPECT_EQ(t.ok("export_csv_file", {{"path", out("table")}, {"content", csv}}), out("table.csv"));
    EXPECT_EQ(read_file(out("table.csv")), csv);
    EXPECT_EQ(t.ok("export_csv_file", {{"path", out("table.txt")}, {"content", ""}}), out("table.txt"));
    EXPECT_EQ(read_file(out("table.txt")), "");
    EXPECT_EQ(t.ok("export_stats_html_file", {{"path", out("stats")}, {"content", "<p>\n"}}), out("stats.html"));
    // A leading dot does not begin an extension, so ".csv" is a bare name and gets ".html" added.
    EXPECT_EQ(t.ok("export_stats_html_file", {{"path", out(".csv")}, {"content", "x"}}), out(".csv.html"));
    EXPECT_EQ(read_file(out("stats.html")), "<p>\n");
}

}  // namespace
}  // namespace sorvane::exports::test
