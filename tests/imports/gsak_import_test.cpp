// The GSAK import through the dispatch, on a real collection.
#include "../gpx_import/import_fixture.h"
#include "../fts/connection_probes.h"
#include "gsak_file.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

namespace sorvane::imports::test {
namespace {

using ::testing::ElementsAre;

// Runs the import command on a file that the test builds at `gsak`. The member is just a path:
// nothing exists there until a test creates a GsakFile or copies a file to it, and its file name
// is the label the progress events carry.
class GsakImportTest : public gpx::test::ImportTest {
protected:
    std::filesystem::path gsak = files / "sqlite.db3";

    Json import_gsak() { return t.ok("import_gsak_database", {{"path", gsak.string()}}); }
    std::string import_error() { return t.err("import_gsak_database", {{"path", gsak.string()}}); }

    // Each event as "stage current/total label", the throttled steps inside a stage left out.
    std::vector<std::string> events() {
        std::vector<std::string> lines;
        for (const auto& e : t.host().events_named("transfer-progress")) {
            const Json& p = e.payload;
            EXPECT_EQ(p["kind"], "import");
            EXPECT_TRUE(p["fileIndex"].is_null());
            const auto current = p["current"].get<std::uint64_t>(), total = p["total"].get<std::uint64_t>();
            // Keeps the first and last step of a stage: of 0/2, 1/2 and 2/2 the middle one goes.
            // 0/0 stays because its current value is 0.
            if (current != 0 && current < total) continue;
            lines.push_back(fmt::format("{} {}/{} {}", p["stage"].get<std::string>(), current, total,
                                        p["label"].get<std::string>()));
        }
        return lines;
    }
};

TEST_F(GsakImportTest, CachesLogsAndWaypointsMergeAndASecondRunOnlyUpdates) {
    GsakFile file(gsak);
    file.cache({{"Code", "'GC1'"}});
    // Stored as GC2. The log, attribute and waypoint below spell the code 'gc2' or 'GC2' and must
    // still land on this cache.
    file.cache({{"Code", "' gc2 '"}});
    file.memo({{"Code", "'GC1'"}, {"LongDescription", "'<p>Wald</p>'"}, {"Hints", "''"}, {"Url", "''"}});
    file.insert("Logs", {{"lParent", "'gc2'"}, {"lLogId", "10"}, {"lType", "'Found it'"}, {"lBy", "'Anna'"},
                         {"lDate", "'2024-01-01'"}});
    file.insert("Attributes", {{"aCode", "'GC2'"}, {"aId", "1"}, {"aInc", "1"}});
    file.insert("Waypoints", {{"cParent", "'gc2'"}, {"cCode", "'PK2'"}, {"cLat", "'50'"}, {"cLon", "'8'"}});
    file.cache({{"Code", "'GC3'"}, {"Latitude", "''"}});

    const Json first = import_gsak();
    // GC3 has a blank latitude, so three rows give two imported and one skipped. Comparing the
    // dumped text also pins the names and order of the keys.
    EXPECT_EQ(first.dump(), R"({"filesProcessed":1,"imported":2,"updated":0,"waypointsImported":1,)"
                            R"("waypointsUpdated":0,"logsImported":1,"logsUpdated":0,"skipped":1,"totalInDb":2,)"
                            R"("warnings":[]})");
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_logs WHERE gc_code = 'GC2'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_attributes WHERE gc_code = 'GC2'"), 1);
    EXPECT_EQ(quoted("waypoints WHERE code = 'PK2'", "parent_gc_code"), "'GC2'");
    // Descriptions are indexed in the background after the import returns, so the pending count
    // means something only once the drain is over.
    wait_for_index_drain();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_pending"), 0) << "the import's descriptions are indexed";

    // The file is unchanged, so what was inserted before must now be found by its key and counted
    // as updated.
    const Json second = import_gsak();
    EXPECT_EQ(second["imported"], 0);
    EXPECT_EQ(second["updated"], 2);
    EXPECT_EQ(second["logsImported"], 0);
    EXPECT_EQ(second["logsUpdated"], 1);
    EXPECT_EQ(second["waypointsUpdated"], 1);
}

// The total of the saving stage is 2 for two caches and one waypoint, so waypoints do not count
// towards it.
TEST_F(GsakImportTest, EventsFollowTheSteps) {
    GsakFile file(gsak);
    file.cache({{"Code", "'GC1'"}});
    file.cache({{"Code", "'GC2'"}});
    file.insert("Waypoints", {{"cParent", "'GC1'"}, {"cCode", "'PK1'"}, {"cLat", "'50'"}, {"cLon", "'8'"}});
    t.host().clear_events();
    import_gsak();
    EXPECT_THAT(events(), ElementsAre("reading 0/0 sqlite.db3", "saving 0/2 sqlite.db3", "saving 2/2 sqlite.db3",
                                      "finalizing 0/0 sqlite.db3"));
}

TEST_F(GsakImportTest, TheImportLeavesItsDescriptionsToTheBackgroundDrain) {
    GsakFile file(gsak);
    // One transaction spares 2001 separate commits. It has to be committed before the import,
    // whose own connection could not see the rows otherwise.
    file.exec("BEGIN");
    for (int i = 0; i < 2001; ++i) file.cache({{"Code", fmt::format("'GCD{}'", i)}});
    file.exec("COMMIT");
    t.host().clear_events();
    // Started after the file is built and before the import, so that the import's statements are
    // the ones recorded.
    sorvane::testing::StatementTrace trace(conn());
    import_gsak();
    EXPECT_THAT(trace.containing("cache_desc_fts"), ::testing::IsEmpty()) << "the import wrote the index itself";
    // Unlike the run with two caches, this one ends without a finalizing event.
    EXPECT_THAT(events(), ElementsAre("reading 0/0 sqlite.db3", "saving 0/2001 sqlite.db3", "saving 2001/2001 sqlite.db3"));
    wait_for_index_drain();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_pending"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_fts"), 2001);
}

TEST_F(GsakImportTest, AFailureInsideTheCacheTransactionLeavesNoneStored) {
    GsakFile file(gsak);
    file.exec("BEGIN");
    for (int i = 1; i <= 1000; ++i) file.cache({{"Code", fmt::format("'GC{}'", i)}});
    file.exec("COMMIT");
    // RAISE(ABORT) undoes just the statement that fired it and leaves the transaction open.
    // Finding no caches afterwards therefore shows that the import itself rolled back the rows
    // stored before GC500.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON caches WHEN NEW.gc_code = 'GC500' BEGIN SELECT RAISE(ABORT, 'nein'); END");
    EXPECT_EQ(import_error(), "Fehler beim Speichern von 'GC500': nein");
    EXPECT_EQ(count("SELECT COUNT(*) FROM caches"), 0);
    EXPECT_EQ(error_log_entries("import.gsak"), 1);
}

TEST_F(GsakImportTest, TheUserFlagChangesOnlyWhenTheFileHasTheColumn) {
    exec("INSERT INTO caches (gc_code, name, lat, lon, user_flag) VALUES ('GC1', 'x', 1, 2, 1)");
    // The order matters: the pass without the column needs the flag still at 1, and the pass with
    // it sets the flag to 0.
    for (const bool column : {false, true}) {
        SCOPED_TRACE(column);
        std::filesystem::remove(gsak);
        GsakShape shape;
        if (!column) shape.optional_columns.pop_back();  // UserFlag is the last
        GsakFile file(gsak, shape);
        // UserFlag may be named only when the table has it, or the INSERT itself would fail.
        file.cache(column ? Row{{"UserFlag", "0"}} : Row{});
        import_gsak();
        EXPECT_EQ(cache_column("GC1", "user_flag"), column ? "0" : "1");
    }
}

TEST_F(GsakImportTest, LogsAndWaypointsOfOtherCachesBecomeWarnings) {
    // GC9 already owns log 10 and waypoint PK1. The file claims both for GC1, and the import must
    // leave them with GC9 and report one warning for each, the log first.
    exec("INSERT INTO caches (gc_code, name, lat, lon) VALUES ('GC9', 'x', 1, 2);"
         "INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text) VALUES ('10', 'GC9', 'd', 't', 'f', '');"
         "INSERT INTO waypoints (code, parent_gc_code, name, lat, lon) VALUES ('PK1', 'GC9', 'p', 1, 2);");
    GsakFile file(gsak);
    file.cache({{"Code", "'GC1'"}});
    file.insert("Logs", {{"lParent", "'GC1'"}, {"lLogId", "10"}});
    file.insert("Waypoints", {{"cParent", "'GC1'"}, {"cCode", "'PK1'"}, {"cLat", "'50'"}, {"cLon", "'8'"}});
    const Json summary = import_gsak();
    EXPECT_EQ(summary["warnings"], Json({"Log '10' gehört zu Cache 'GC9' und wurde für 'GC1' nicht übernommen.",
                                         "Wegpunkt 'PK1' gehört zu Cache 'GC9' und wurde für 'GC1' nicht übernommen."}));
    EXPECT_EQ(quoted("cache_logs WHERE log_id = '10'", "gc_code"), "'GC9'");
}

// A plain TEST, because the point is to have no collection open. The Caches table is empty on the
// first call and holds one row on the second, which is what makes a collection necessary.
TEST(GsakImportWithoutCollection, AnEmptyFileNeedsNoneCachesDo) {
    sorvane::testing::TestApp app;
    sorvane::testing::TempDir dir;
    GsakFile file(dir / "sqlite.db3");
    const Json args{{"path", (dir / "sqlite.db3").string()}};
    EXPECT_EQ(app.ok("import_gsak_database", args)["totalInDb"], 0);
    file.cache();
    EXPECT_EQ(app.err("import_gsak_database", args),
              "Keine aktive Datenbank geöffnet. Bitte zuerst eine Datenbank anlegen oder öffnen.");
}

// Binary mode keeps line-ending bytes untouched, and the empty braces make the end-of-stream
// iterator.
std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(GsakImportTest, AnotherProgramsSqliteFileIsRefusedAndLeftAsItWas) {
    const std::filesystem::path source = sorvane::testing::shared_testdata("cachebox3/cacheboxFilterTestDB.db3");
    std::filesystem::copy_file(source, gsak);
    const std::string before = bytes_of(gsak);
    EXPECT_EQ(import_error(), "Die ausgewählte Datei ist keine gültige GSAK-Datenbank (Tabelle 'Caches' fehlt).");
    EXPECT_EQ(bytes_of(gsak), before);
    // SQLite can put journal or WAL files beside a database it opens; the folder must hold nothing
    // but the copied file.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(files.path())) left.push_back(entry.path().filename());
    EXPECT_THAT(left, ElementsAre("sqlite.db3"));
    EXPECT_EQ(error_log_entries("import.gsak"), 1);
}

}  // namespace
}  // namespace sorvane::imports::test
