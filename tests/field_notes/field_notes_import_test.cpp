// The field-notes import through the dispatch, on a real collection.
#include "../gpx_import/import_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

namespace sorvane::field_notes {
namespace {

// Runs imports through the same command the app uses and then checks both the returned summary and
// the rows left in the collection.
class FieldNotesImportTest : public gpx::test::ImportTest {
protected:
    Json import_notes(const std::vector<std::string>& paths) { return t.ok("import_field_notes", {{"paths", paths}}); }
    // The file name is the same for each call, so a second import in a test looks like the same
    // file with new content.
    Json import_text(const std::string& text) { return import_notes({write_file("geocache_visits.txt", text)}); }
    // `found_date` goes into the SQL as it stands: pass a date with its quotes, as in
    // `'2020-01-01'`, or leave it NULL.
    void store(const std::string& code, int found, const std::string& found_date = "NULL") {
        exec(fmt::format("INSERT INTO caches (gc_code, name, lat, lon, found, found_date) VALUES ('{}', 'x', 1, 2, {}, {})",
                         code, found, found_date));
    }
};

TEST_F(FieldNotesImportTest, FoundRulesLogsAndTheSummary) {
    store("GC1", 0);                  // not found
    store("GC2", 1, "'2020-01-01'");  // found with date
    store("GC3", 1);                  // found without date
    store("GC4", 0, "'2019-09-09'");  // not found, a date kept
    store("GC5", 0);
    const Json summary = import_text(
        "GC1,2024-05-01T14:30Z,Found it,\"Toll, \"\"wirklich\"\"\"\n"
        "GC2,2024-05-02,Found it,zweiter\n"
        "GC3,2024-05-03,found,\n"
        "GC4,01.05.2024,Attended,\n"
        "GC5,2024-05-05,Didn't find it,nicht da\n"
        "GC9,2024-05-06,Found it,weg\n"
        "GC9,2024-05-06,Found it,weg\n"
        "GC1,d\n");
    // Comparing the dumped text fixes the order of the keys as well as the values. GC9 counts
    // twice in `notInDb` but is listed once.
    EXPECT_EQ(summary.dump(), R"({"filesProcessed":1,"entriesRead":7,"foundUpdated":2,"alreadyFound":2,"notesSaved":3,)"
                              R"("otherLogs":1,"notInDb":2,"skipped":1,"notFoundCodes":["GC9"],"totalInDb":5,)"
                              R"("warnings":["Zeile 8: Zu wenige Spalten (2)."]})");
    EXPECT_EQ(cache_column("GC1", "found") + cache_column("GC1", "found_date"), "1'2024-05-01'");
    EXPECT_EQ(cache_column("GC2", "found_date"), "'2020-01-01'");
    EXPECT_EQ(cache_column("GC3", "found_date"), "'2024-05-03'") << "a found cache without date takes the note's";
    // The cache becomes found, yet the date it already had stays.
    EXPECT_EQ(cache_column("GC4", "found") + cache_column("GC4", "found_date"), "1'2019-09-09'");
    EXPECT_EQ(cache_column("GC5", "found"), "0");
    // The log id joins the code, the date text as written and the type in lower case; `log_date`
    // keeps just the day.
    EXPECT_EQ(quoted("cache_logs WHERE gc_code = 'GC1'", "log_id || '|' || log_date || '|' || finder || '|' || text"),
              "'fieldnote:GC1:2024-05-01T14:30Z:found it|2024-05-01|Field Note|Toll, \"wirklich\"'");
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_logs"), 3);

    // FOUND IT in capitals leads to the same log id as before, so the text is replaced and no row
    // is added. A note without a date gets `undated` in its id and as its log date.
    const Json again = import_text("GC1,2024-05-01T14:30Z,FOUND IT,neu\nGC5,,Note,ohne Datum\n");
    EXPECT_EQ(again["alreadyFound"], 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_logs WHERE gc_code = 'GC1'"), 1) << "a re-import adds no log";
    EXPECT_EQ(quoted("cache_logs WHERE gc_code = 'GC1'", "text"), "'neu'");
    EXPECT_EQ(quoted("cache_logs WHERE log_id = 'fieldnote:GC5:undated:note'", "log_date"), "'undated'");
}

TEST_F(FieldNotesImportTest, NotFoundCodesAreListedFiftyAtMost) {
    // Only the list of codes is capped. The count still reaches 60, and the list keeps the order
    // of the notes.
    std::string text;
    for (int i = 0; i < 60; ++i) text += fmt::format("GCX{},2024-01-01,Found it,\n", i);
    const Json summary = import_text(text);
    EXPECT_EQ(summary["notInDb"], 60);
    EXPECT_EQ(summary["notFoundCodes"].size(), 50u);
    EXPECT_EQ(summary["notFoundCodes"][0], "GCX0");
}

TEST_F(FieldNotesImportTest, UnreadablePathsBecomeWarnings) {
    store("GC1", 0);
    const std::string good = write_file("b.txt", "GC1,2024-01-01,Found it,\n");
    // A missing file, a folder and a device each give a warning that starts with the bare file
    // name, and the good file behind them is still imported. /dev/zero never ends, so it must be
    // refused by its kind before its content is read.
    const Json summary = import_notes({(files / "fehlt.txt").string(), files.path().string(), "/dev/zero", good});
    EXPECT_EQ(summary["filesProcessed"], 1);
    EXPECT_EQ(summary["foundUpdated"], 1);
    EXPECT_EQ(summary["warnings"],
              Json({"fehlt.txt: Field-Notes-Datei konnte nicht gelesen werden: No such file or directory",
                    files.path().filename().string() +
                        ": Field-Notes-Datei konnte nicht gelesen werden: Der Pfad ist keine gewöhnliche Datei.",
                    "zero: Field-Notes-Datei konnte nicht gelesen werden: Der Pfad ist keine gewöhnliche Datei."}));
}

TEST_F(FieldNotesImportTest, EventsAndTheCodeComparedExactly) {
    store("gc7", 0);
    // Drops events from the set-up, so that the list below holds those of the import alone.
    t.host().clear_events();
    const Json summary = import_notes({write_file("a.txt", "GC7,d,Found it,\n"), write_file("b.txt", "")});
    EXPECT_EQ(summary["notInDb"], 1) << "a code stored in other case does not match";
    std::vector<std::string> events;
    for (const auto& e : t.host().events_named("transfer-progress")) {
        const Json& p = e.payload;
        events.push_back(fmt::format("{} {}/{} {} {}", p["stage"].get<std::string>(), p["current"].get<int>(),
                                     p["total"].get<int>(), p["label"].get<std::string>(), p["fileIndex"].dump()));
    }
    // Each file reports `reading` with an index counted from 1, even the empty one. Saving covers
    // both files together and so has no index.
    EXPECT_EQ(events, (std::vector<std::string>{"reading 0/0 a.txt 1", "reading 0/0 b.txt 2", "saving 0/1 Field Notes null",
                                                "saving 1/1 Field Notes null"}));
}

TEST_F(FieldNotesImportTest, AFailureRollsBackEveryFile) {
    store("GC1", 0);
    store("GC2", 0);
    // The trigger refuses the update from the second file. GC1 comes from the first file and must
    // be unfound again afterwards, which shows that one transaction spans all files.
    exec("CREATE TRIGGER refuse BEFORE UPDATE ON caches WHEN NEW.gc_code = 'GC2' BEGIN SELECT RAISE(ABORT, 'nein'); END");
    EXPECT_EQ(t.err("import_field_notes",
                    {{"paths", {write_file("a.txt", "GC1,d,Found it,\n"), write_file("b.txt", "GC2,d,Found it,\n")}}}),
              "nein");
    EXPECT_EQ(cache_column("GC1", "found"), "0");
    EXPECT_EQ(error_log_entries("import.field_notes"), 1);
}

TEST(FieldNotesImportWithoutCollection, IsRefused) {
    sorvane::testing::TestApp app;
    // The path list is empty, so the refusal depends on the missing collection and not on a file.
    EXPECT_EQ(app.err("import_field_notes", {{"paths", Json::array()}}),
              "Keine aktive Datenbank geöffnet. Bitte zuerst eine Datenbank anlegen oder öffnen.");
}

}  // namespace
}  // namespace sorvane::field_notes
