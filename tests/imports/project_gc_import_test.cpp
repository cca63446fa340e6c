// The Project-GC CSV import through the dispatch, on a real collection.
#include "../gpx_import/import_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

namespace sorvane::imports::test {
namespace {

// Each test starts from the collection the base fixture provides, fills it through `store`,
// imports one CSV and reads single columns back.
class ProjectGcImportTest : public gpx::test::ImportTest {
protected:
    Json import_csv(const std::string& content) {
        return t.ok("import_project_gc_csv", {{"path", write_file("list.csv", content)}});
    }
    // `fp` goes into the SQL as raw text, so "NULL" stores a real NULL and "5" a number. `code`
    // sits between plain quotes without escaping, so it must not contain a quote itself.
    void store(const std::string& code, int available, int archived, int found = 0, const std::string& fp = "NULL") {
        exec(fmt::format("INSERT INTO caches (gc_code, name, lat, lon, available, archived, found, favorite_points)"
                         " VALUES ('{}', 'x', 1, 2, {}, {}, {}, {})", code, available, archived, found, fp));
    }
    // Joins both flags into one text, so "1/0" is an available cache, "0/0" a disabled one and
    // "0/1" an archived one.
    std::string state_of(const std::string& code) {
        return cache_column(code, "available") + "/" + cache_column(code, "archived");
    }
};

TEST_F(ProjectGcImportTest, TheDecisionTable) {
    struct Case {
        int available, archived;
        bool row_archived, row_disabled;
        const char* result;  // available/archived afterwards
        // nullptr means the row changes nothing: both counters and `updated` stay 0.
        const char* counter;
    };
    // An archived mark wins over a disabled one, as {0, 0, true, true} ending in "0/1" shows. A
    // row with neither mark leaves the stored state alone, so an archived cache stays "0/1". A
    // cache already in the wanted state is not counted as updated.
    const std::vector<Case> cases{
        {1, 0, true, false, "0/1", "archivedUpdated"}, {0, 0, true, true, "0/1", "archivedUpdated"},
        {1, 1, true, false, "0/1", "archivedUpdated"}, {0, 1, true, true, "0/1", nullptr},
        {1, 0, false, true, "0/0", "disabledUpdated"},
        // An archived cache with a disabled mark is no longer archived: the rule as it stands.
        {0, 1, false, true, "0/0", "disabledUpdated"}, {1, 1, false, true, "0/0", "disabledUpdated"},
        {0, 0, false, true, "0/0", nullptr},           {1, 0, false, false, "1/0", nullptr},
        {0, 1, false, false, "0/1", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case gets a code of its own, GC1 to GC10, because all cases share one collection
        // and earlier rows stay in it.
        const std::string code = fmt::format("GC{}", ++n);
        SCOPED_TRACE(code);
        store(code, c.available, c.archived);
        // The two columns use different spellings on purpose: "1" and "0" for archived, "ja" and
        // an empty field for disabled. That way both forms of yes and of no are read.
        const Json summary = import_csv(fmt::format("code,archived,disabled\n{},{},{}\n", code,
                                                    c.row_archived ? "1" : "0", c.row_disabled ? "ja" : ""));
        EXPECT_EQ(state_of(code), c.result);
        // A null counter is turned into "" first, since building a std::string from a null pointer
        // is undefined.
        EXPECT_EQ(summary["archivedUpdated"], std::string(c.counter ? c.counter : "") == "archivedUpdated" ? 1 : 0);
        EXPECT_EQ(summary["disabledUpdated"], std::string(c.counter ? c.counter : "") == "disabledUpdated" ? 1 : 0);
        EXPECT_EQ(summary["updated"], c.counter ? 1 : 0);
    }
}

TEST_F(ProjectGcImportTest, FavouritePointsFoundAndTheSummary) {
    store("GC1", 1, 0, 0, "5");
    store("GC2", 1, 0, 1, "NULL");
    // Five data rows: four are read and "GC 4" is skipped for the space in its code. "gc1" and
    // "GC1" are the same cache, so the four rows name three caches, of which GC1 and GC2 match and
    // GC3 is not in the collection. "1 234" is read as 1234, and the empty found field in the
    // second GC1 row does not undo the "ja" of the first.
    const Json summary = import_csv("GC-Code;FP;Gefunden\ngc1;1 234;ja\nGC1;1234;\nGC2;7;nein\nGC3;1;1\nGC 4;1;1\n");
    // The summary is compared as dumped text, so the order of the keys is checked along with their
    // values.
    EXPECT_EQ(summary.dump(), R"({"filesProcessed":1,"rowsRead":4,"matchedInDb":2,"updated":2,"fpUpdated":2,)"
                              R"("archivedUpdated":0,"disabledUpdated":0,"foundUpdated":1,"notInDb":1,"skipped":1,)"
                              R"("totalInDb":2,"warnings":[]})");
    EXPECT_EQ(cache_column("GC1", "favorite_points"), "1234");
    EXPECT_EQ(cache_column("GC1", "found"), "1");
    EXPECT_EQ(cache_column("GC2", "favorite_points"), "7");
    EXPECT_EQ(cache_column("GC2", "found"), "1") << "found is never taken back";
}

// Any letter case finds the cache, through the unique key: a code stored in
// upper case first, another case read once per import.
TEST_F(ProjectGcImportTest, StoredCodesOfOtherCaseMatch) {
    store("gc5", 1, 0);
    store("Gc6", 1, 0);
    // Gc6 and GC6 can both be stored because the unique key tells letter case apart. The CSV's
    // "gc6" then has two candidates, and the upper-case one must be chosen.
    store("GC6", 1, 0);
    const Json summary = import_csv("code,found\nGC5,1\ngc6,1\n");
    EXPECT_EQ(summary["matchedInDb"], 2);
    EXPECT_EQ(quoted("caches WHERE gc_code = 'gc5'", "found"), "1");
    EXPECT_EQ(quoted("caches WHERE gc_code = 'GC6'", "found"), "1");
    EXPECT_EQ(quoted("caches WHERE gc_code = 'Gc6'", "found"), "0");
}

TEST_F(ProjectGcImportTest, ErrorsAreLoggedAndChangeNothing) {
    store("GC1", 1, 0);
    const std::string no_column =
        "Keine gültige Project-GC-CSV erkannt: Spalte \u201eGC-Code\u201c wurde in der Kopfzeile nicht gefunden.";
    const std::string foreign = sorvane::testing::shared_testdata("gpsbabel/gc/GC7FA4~unicsv.csv").string();
    EXPECT_EQ(t.err("import_project_gc_csv", {{"path", foreign}}), no_column);
    // A byte order mark followed by an empty line counts as a file without data, not as one with a
    // missing column.
    EXPECT_EQ(t.err("import_project_gc_csv", {{"path", write_file("e.csv", "\xEF\xBB\xBF\n")}}),
              "Die CSV-Datei enthält keine Daten.");
    // A folder is refused with a text of the application's own, while the missing file below
    // carries the system's message.
    EXPECT_EQ(t.err("import_project_gc_csv", {{"path", files.path().string()}}),
              "CSV-Datei konnte nicht gelesen werden: Der Pfad ist keine gewöhnliche Datei.");
    EXPECT_EQ(t.err("import_project_gc_csv", {{"path", (files / "fehlt.csv").string()}}),
              "CSV-Datei konnte nicht gelesen werden: No such file or directory");
    // One entry for each of the four refused imports above.
    EXPECT_EQ(error_log_entries("import.project_gc_csv"), 4);
    EXPECT_EQ(state_of("GC1"), "1/0");

    // "GC 1" is no valid code because of the space, so the stored GC1 is not matched. The import
    // still succeeds and only warns.
    const Json none = import_csv("code\nGC 1\n");
    EXPECT_EQ(none["warnings"], Json({"Keine gültigen GC-Codes in der CSV-Datei gefunden."}));
    EXPECT_EQ(error_log_entries("import.project_gc_csv"), 4) << "warnings are not logged";
}

TEST_F(ProjectGcImportTest, AFailedUpdateRollsTheFileBack) {
    store("GC1", 1, 0);
    store("GC2", 1, 0);
    // The trigger refuses GC2 alone. GC1 comes first in the CSV, so a found value of 1 left on it
    // would mean the updates were kept one by one instead of as a whole.
    exec("CREATE TRIGGER refuse BEFORE UPDATE ON caches WHEN NEW.gc_code = 'GC2' BEGIN SELECT RAISE(ABORT, 'nein'); END");
    EXPECT_EQ(t.err("import_project_gc_csv", {{"path", write_file("l.csv", "code,found\nGC1,1\nGC2,1\n")}}),
              "Fehler beim Aktualisieren von GC2: nein");
    EXPECT_EQ(cache_column("GC1", "found"), "0");
}

// Uses a bare application instead of the fixture, so no collection is open. The CSV itself is
// valid, which leaves the missing collection as the reason for the refusal.
TEST(ProjectGcImportWithoutCollection, IsRefused) {
    sorvane::testing::TestApp app;
    sorvane::testing::TempDir dir;
    const std::string path = (dir / "l.csv").string();
    // The stream is a temporary, closed at the end of the statement, so the content is on disk
    // before the import reads it.
    std::ofstream(path) << "code\nGC1\n";
    EXPECT_EQ(app.err("import_project_gc_csv", {{"path", path}}),
              "Keine aktive Datenbank geöffnet. Bitte zuerst eine Datenbank anlegen oder öffnen.");
}

}  // namespace
}  // namespace sorvane::imports::test
