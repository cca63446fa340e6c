/*
 * Runs the commands that create, open, rename, delete and forget collections, and checks replies,
 * files, the recent list and the error log. Commands go through a TestApp. Files under its
 * "databases" folder count as managed, while a second temporary folder supplies files from
 * elsewhere. Many tests build on state left by earlier commands, since creating or opening a
 * collection makes it active and puts it first in the recent list. Several write rows first so
 * that a write-ahead log exists, because a main file moved without its log would lose them.
 */
#include "db/collection_paths.h"
#include "db/open_connections.h"
#include "db_test_support.h"

#include <gtest/gtest.h>

namespace sorvane::db {
namespace {

using namespace sorvane::db::test;

class CollectionFilesTest : public ::testing::Test {
protected:
    TestApp t;
    TempDir outside;
    fs::path managed(const std::string& file) { return t.data_dir() / "databases" / file; }
    Json create(const std::string& name) { return t.ok("create_database", {{"name", name}}); }
    Json status() { return t.ok("get_db_status"); }
    // Reads the list from the app state rather than from a reply. It is returned by value, so a
    // caller's copy does not change with later commands and has to be fetched again after each
    // one.
    std::vector<std::string> recent() { return t.app().state().lock()->config.recent_dbs; }
};

TEST_F(CollectionFilesTest, CreateNormalisesTheNameAndMakesItActive) {
    // The surrounding blanks and the ".sqlite" ending are dropped and ".db" is added, so "
    // Touren.sqlite " becomes Touren.db.
    Json s = create(" Touren.sqlite ");
    const std::string path = managed("Touren.db").string();
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(s["activePath"], path);
    EXPECT_EQ(s["activeName"], "Touren");
    EXPECT_EQ(s["recentDatabases"][0]["path"], path);
    EXPECT_EQ(s["recentDatabases"][0]["isManaged"], true);
    EXPECT_EQ(s["cacheCount"], 0);
    // Saved at once: the configuration names the new collection.
    EXPECT_NE(file_bytes(t.data_dir() / "config.json").find("Touren.db"), std::string::npos);
}

TEST_F(CollectionFilesTest, CreateFailuresAreAnsweredAndLogged) {
    create("Erste");
    // "Erste.db" shows that the check for an existing name runs on the normalised name: the ending
    // is removed first and the message speaks of 'Erste'.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Bitte einen gültigen Datenbanknamen eingeben."},
        {"a/b", "Der Datenbankname enthält ungültige Zeichen (\\ / : * ? \" < > |)."},
        {".db", "Bitte einen gültigen Datenbanknamen eingeben."},
        {"Erste.db", "Eine Datenbank mit dem Namen 'Erste' existiert bereits."},
    };
    for (const auto& [name, text] : cases) EXPECT_EQ(t.err("create_database", {{"name", name}}), text) << name;
    // One entry for each of the four refusals; the successful create adds none.
    EXPECT_EQ(error_log_entries(t, "db.create"), 4);
    EXPECT_EQ(status()["activeName"], "Erste");
}

// A file name holds 255 bytes and SQLite puts "{file}-journal" beside the file:
// a longer name is refused before any file is made, with the room its
// extension leaves, counted in UTF-8 bytes.
TEST_F(CollectionFilesTest, NameLengthBoundaryInCreateAndRename) {
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // 255 bytes less 8 for "-journal" and 3 for ".db" leaves 244.
    const std::string too_long_db = "Der Name ist zu lang (höchstens 244 Bytes in UTF-8).";
    // "ü" takes two bytes in UTF-8, so 122 of them fill the limit exactly. The 243 "A" plus one
    // "ü" are 244 characters but 245 bytes, which a count of characters would wrongly let through.
    const std::pair<std::string, bool> cases[] = {
        {times("A", 244), true},
        {times("A", 245), false},
        {times("ü", 122), true},        // 244 bytes
        {times("ü", 122) + "A", false},  // 245 bytes
        {times("A", 243) + "ü", false},  // 245 bytes in 244 characters
        {times("ü", 130), false},
    };
    for (const auto& [name, fits] : cases) {
        const fs::path file = managed(name + ".db");
        if (fits) {
            EXPECT_EQ(create(name)["activeName"], name);
            // Writing a row makes SQLite create its companion file, so this proves that the
            // longest name also leaves room for that.
            insert_caches(active_connection(t), 1);
            EXPECT_EQ(status()["cacheCount"], 1) << name.size() << " bytes";
        } else {
            EXPECT_EQ(t.err("create_database", {{"name", name}}), too_long_db) << name.size() << " bytes";
            // 130 "ü" and ".db" make 263 bytes, more than a file name can hold. The lookup itself
            // then fails, and without the error_code fs::exists would throw instead of returning
            // false.
            std::error_code too_long_for_the_file_system;
            EXPECT_FALSE(fs::exists(file, too_long_for_the_file_system));
        }
    }

    // ".sqlite" is four bytes longer than ".db".
    make_collection(outside / "Tour.sqlite");
    const std::string tour = (outside / "Tour.sqlite").string();
    t.ok("open_database", {{"path", tour}});
    // 255 less 8 for "-journal" and 7 for ".sqlite" leaves 240. 120 "ü" are exactly 240 bytes and
    // fit in the rename below; the extra "A" makes 241 and is refused.
    EXPECT_EQ(t.err("rename_database", {{"path", tour}, {"newName", times("ü", 120) + "A"}}),
              "Der Name ist zu lang (höchstens 240 Bytes in UTF-8).");
    EXPECT_TRUE(fs::exists(tour));
    Json s = t.ok("rename_database", {{"path", tour}, {"newName", times("ü", 120)}});
    EXPECT_EQ(s["activePath"], (outside / (times("ü", 120) + ".sqlite")).string());
    insert_caches(active_connection(t), 1);
    EXPECT_EQ(status()["cacheCount"], 1);
}

TEST_F(CollectionFilesTest, SixteenthCollectionDropsTheOldest) {
    // The list holds 15 entries, newest first. After 16 creates DB16 is at the front, DB1 has
    // dropped out and DB2 is last.
    for (int i = 1; i <= 16; ++i) create("DB" + std::to_string(i));
    auto list = recent();
    ASSERT_EQ(list.size(), 15u);
    EXPECT_EQ(list.front(), managed("DB16.db").string());
    EXPECT_EQ(list.back(), managed("DB2.db").string());

    // Reopening an older one moves it to the front without a duplicate.
    t.ok("open_database", {{"path", managed("DB5.db").string()}});
    // recent() returned a copy, so the list has to be read again after the command.
    list = recent();
    EXPECT_EQ(list.size(), 15u);
    EXPECT_EQ(list.front(), managed("DB5.db").string());
    EXPECT_EQ(std::count(list.begin(), list.end(), managed("DB5.db").string()), 1);

    // Opening the active one again reopens it and keeps it at the front.
    insert_caches(active_connection(t), 2);
    Json s = t.ok("open_database", {{"path", managed("DB5.db").string()}});
    EXPECT_EQ(s["activeName"], "DB5");
    EXPECT_EQ(s["cacheCount"], 2);
    EXPECT_EQ(recent().front(), managed("DB5.db").string());
}

TEST_F(CollectionFilesTest, OpenTreatsOtherLetterCaseAsAnotherCollection) {
    make_collection(outside / "A.db");
    make_collection(outside / "a.db");
    t.ok("open_database", {{"path", (outside / "A.db").string()}});
    t.ok("open_database", {{"path", (outside / "a.db").string()}});
    EXPECT_EQ(recent().size(), 2u);
    // The folder must really exist, because the file system resolves "x/.." only through an
    // existing "x".
    fs::create_directory(outside / "x");
    t.ok("open_database", {{"path", (outside / "x" / ".." / "a.db").string()}});
    EXPECT_EQ(recent().size(), 2u) << "another spelling of the same path is one entry";
}

TEST_F(CollectionFilesTest, OpenMissingFileKeepsTheActiveOne) {
    create("Bleibt");
    const auto missing = (outside / "fehlt.db").string();
    EXPECT_EQ(t.err("open_database", {{"path", missing}}), "Datenbankdatei '" + missing + "' wurde nicht gefunden.");
    EXPECT_EQ(error_log_entries(t, "db.open"), 1);
    // The failed open must not close the current collection first, or nothing would be active
    // here.
    EXPECT_EQ(status()["activeName"], "Bleibt");
}

TEST_F(CollectionFilesTest, OpenEmptyFileMakesItACollection) {
    // SQLite treats a file of zero bytes as an empty database, so there is no foreign content to
    // protect and the schema can be created in it.
    write_file(outside / "leer.sqlite", "");
    Json s = t.ok("open_database", {{"path", (outside / "leer.sqlite").string()}});
    EXPECT_EQ(s["activeName"], "leer");
    EXPECT_EQ(s["recentDatabases"][0]["isManaged"], false);
    EXPECT_EQ(cache_rows(outside / "leer.sqlite"), 0);
}

// Files of other programs are refused before anything is written to them.
TEST_F(CollectionFilesTest, ForeignSqliteFilesStayUntouched) {
    create("Bleibt");
    const fs::path cachebox = outside / "cacheboxFilterTestDB.db3";
    // Works on a copy, so that a failing test cannot alter the shared test data.
    fs::copy_file(sorvane::testing::shared_testdata("cachebox3/cacheboxFilterTestDB.db3"), cachebox);
    {
        // Table names ignore case: "Caches" without gc_code is not a collection.
        auto conn = Connection::open(outside / "gsak.db");
        conn.exec("CREATE TABLE Caches (Code TEXT PRIMARY KEY, Name TEXT); INSERT INTO Caches VALUES ('GC1', 'x');");
    }
    {
        auto conn = Connection::open(outside / "other.db");
        conn.exec("CREATE TABLE notes (t TEXT);");
    }
    // The three files differ in how close they come to a collection: gsak.db even has a table
    // named Caches, while other.db has nothing similar.
    for (const fs::path& file : {cachebox, outside / "gsak.db", outside / "other.db"}) {
        const std::string before = file_bytes(file);
        EXPECT_EQ(t.err("open_database", {{"path", file.string()}}),
                  "Die Datei '" + file.string() + "' ist keine Cache-Datenbank und wurde nicht verändert.");
        EXPECT_EQ(file_bytes(file), before) << file;
        // Equal bytes alone would not be enough: a write in WAL mode can land in the log and leave
        // the main file as it was.
        EXPECT_FALSE(fs::exists(wal_path(file))) << file;
        EXPECT_FALSE(fs::exists(shm_path(file))) << file;
    }
    EXPECT_EQ(status()["activeName"], "Bleibt");
    // Only "Bleibt" is listed, so a refused file does not enter the recent list.
    EXPECT_EQ(recent().size(), 1u);
}

TEST_F(CollectionFilesTest, UpperCaseCollectionColumnsAreAccepted) {
    {
        // Counterpart to the gsak.db case above: SQLite ignores case in column names too, so
        // GC_CODE has to be recognised as gc_code. The table also has fewer columns than a current
        // collection may need, and its row must still be counted.
        auto conn = Connection::open(outside / "alt.db");
        conn.exec("CREATE TABLE CACHES (id INTEGER PRIMARY KEY AUTOINCREMENT, GC_CODE TEXT NOT NULL UNIQUE,"
                  " name TEXT NOT NULL, cache_type TEXT NOT NULL DEFAULT 'Unknown', lat REAL NOT NULL,"
                  " lon REAL NOT NULL);"
                  "INSERT INTO CACHES (GC_CODE, name, lat, lon) VALUES ('GC1', 'x', 1, 2);");
    }
    EXPECT_EQ(t.ok("open_database", {{"path", (outside / "alt.db").string()}})["cacheCount"], 1);
}

TEST_F(CollectionFilesTest, DeleteActiveRemovesFileCompanionsAndEntry) {
    create("Weg");
    insert_caches(active_connection(t), 3);
    const fs::path file = managed("Weg.db");
    // Makes sure that there is a log to remove; otherwise the check on the companions below would
    // prove nothing.
    ASSERT_TRUE(fs::exists(wal_path(file)));
    Json s = t.ok("delete_database", {{"path", file.string()}});
    EXPECT_TRUE(s["activePath"].is_null());
    EXPECT_TRUE(s["recentDatabases"].empty());
    for (const auto& p : {file, wal_path(file), shm_path(file)}) EXPECT_FALSE(fs::exists(p)) << p;
}

TEST_F(CollectionFilesTest, DeleteOfAVanishedRecentEntryCleansTheList) {
    make_collection(outside / "weg.db");
    t.ok("open_database", {{"path", (outside / "weg.db").string()}});
    t.ok("remove_recent_database", {{"path", (outside / "weg.db").string()}});
    t.ok("open_database", {{"path", (outside / "weg.db").string()}});
    // Makes another collection active, so the deletion below concerns an entry that is listed but
    // not open.
    create("Andere");
    fs::remove(outside / "weg.db");
    // The main file is gone but a log still lies under its name. Deleting has to tidy up both the
    // list entry and this leftover, and must not stop because the file is not found.
    write_file(wal_path(outside / "weg.db"), "stale");
    Json s = t.ok("delete_database", {{"path", (outside / "weg.db").string()}});
    EXPECT_EQ(s["recentDatabases"].size(), 1u);
    EXPECT_FALSE(fs::exists(wal_path(outside / "weg.db")));
    EXPECT_EQ(s["activeName"], "Andere");
}

struct RefusedFile {
    const char* name;
    const char* step;  // "delete_database" or "rename_database"
};

// A path from the page can name any file: only known SQLite collections that
// no other connection holds are deleted or renamed.
TEST_F(CollectionFilesTest, DeleteAndRenameRefuseFilesThatAreNoKnownCollection) {
    create("Aktiv");
    // Neither managed nor in the recent list, so it is refused as unknown. The file named like its
    // log must stay as well, since deleting a collection removes companions by name.
    write_file(outside / "precious.txt", "keep me");
    write_file(wal_path(outside / "precious.txt"), "keep me too");
    // Lies in the managed folder and has the right extension, so only a look at its content can
    // reveal that it is no SQLite file.
    write_file(managed("notes.db"), "not a database");
    make_collection(managed("offen.db"));
    // Stands in for another operation that is using the file. The file is a proper managed
    // collection, so the open connection is the one reason left to refuse it.
    auto lease = hold_open_collection(managed("offen.db"));

    const std::string outside_text = (outside / "precious.txt").string();
    const std::string notes_text = managed("notes.db").string();
    const std::string open_text = managed("offen.db").string();
    for (const char* command : {"delete_database", "rename_database"}) {
        const std::string done = std::string(command) == "delete_database" ? "gelöscht" : "umbenannt";
        // Rename needs a valid new name; without it the refusal could come from the name check
        // instead of the file check.
        Json extra = std::string(command) == "rename_database" ? Json{{"newName", "Neu"}} : Json::object();
        auto args = [&](const std::string& p) {
            Json a = extra;
            a["path"] = p;
            return a;
        };
        EXPECT_EQ(t.err(command, args(outside_text)),
                  "Die Datei '" + outside_text + "' ist keine bekannte Datenbank und wurde nicht " + done + ".");
        EXPECT_EQ(t.err(command, args(notes_text)),
                  "Die Datei '" + notes_text + "' ist keine SQLite-Datenbank und wurde nicht " + done + ".");
        EXPECT_EQ(t.err(command, args(open_text)), "Die Datenbank '" + open_text +
                                                       "' ist noch von einem anderen Vorgang geöffnet und wurde nicht " +
                                                       done + ".");
    }
    EXPECT_EQ(file_bytes(outside / "precious.txt"), "keep me");
    EXPECT_EQ(file_bytes(wal_path(outside / "precious.txt")), "keep me too");
    EXPECT_EQ(file_bytes(managed("notes.db")), "not a database");
    EXPECT_TRUE(fs::exists(managed("offen.db")));
    EXPECT_EQ(status()["activeName"], "Aktiv") << "a refused step changes nothing";

    // With the lease gone the same path can be deleted, which shows that the lease caused the
    // refusal.
    lease.release();
    t.ok("delete_database", {{"path", open_text}});
    EXPECT_FALSE(fs::exists(managed("offen.db")));
}

TEST_F(CollectionFilesTest, RenameKeepsTheExtensionOrGivesDb) {
    make_collection(outside / "Tour.sqlite");
    make_collection(outside / "Tour");
    t.ok("open_database", {{"path", (outside / "Tour.sqlite").string()}});
    t.ok("open_database", {{"path", (outside / "Tour").string()}});
    t.ok("rename_database", {{"path", (outside / "Tour.sqlite").string()}, {"newName", "Neu"}});
    // Both files are renamed to "Neu" without a clash, because Tour.sqlite keeps its extension and
    // Tour gets ".db".
    t.ok("rename_database", {{"path", (outside / "Tour").string()}, {"newName", "Neu"}});
    EXPECT_TRUE(fs::exists(outside / "Neu.sqlite"));
    EXPECT_TRUE(fs::exists(outside / "Neu.db"));
    EXPECT_FALSE(fs::exists(outside / "Tour.sqlite"));
    Json s = status();
    // "Tour" was opened last, so it is active and first in the list. Each rename changes an entry
    // in place: Neu.db stays first and Neu.sqlite second, although the latter was renamed earlier.
    EXPECT_EQ(s["activePath"], (outside / "Neu.db").string());
    EXPECT_EQ(s["recentDatabases"][0]["path"], (outside / "Neu.db").string());
    EXPECT_EQ(s["recentDatabases"][1]["path"], (outside / "Neu.sqlite").string());
}

TEST_F(CollectionFilesTest, RenameFailures) {
    make_collection(managed("da.db"));
    const std::string missing = managed("fehlt.db").string();
    const std::pair<Json, std::string> cases[] = {
        {{{"path", missing}, {"newName", "x"}}, "Datenbankdatei '" + missing + "' wurde nicht gefunden."},
        {{{"path", managed("da.db").string()}, {"newName", " "}}, "Bitte einen gültigen Datenbanknamen eingeben."},
        {{{"path", managed("da.db").string()}, {"newName", "a:b"}},
         "Der Datenbankname enthält ungültige Zeichen (\\ / : * ? \" < > |)."},
        {{{"path", "/"}, {"newName", "x"}}, "Zielordner der Datenbank konnte nicht ermittelt werden."},
    };
    // Each case is answered with its own text, so the order of the checks matters only where an
    // input breaks several rules. Here every input breaks one, except that a missing file comes
    // with an otherwise valid name.
    for (const auto& [args, text] : cases) EXPECT_EQ(t.err("rename_database", args), text) << args.dump();
    EXPECT_EQ(error_log_entries(t, "db.rename"), 4);
    EXPECT_TRUE(fs::exists(managed("da.db")));
}

TEST_F(CollectionFilesTest, RenameToItsOwnNameChangesNothing) {
    create("Gleich");
    const auto config_before = file_bytes(t.data_dir() / "config.json");
    // " Gleich.db " normalises to "Gleich", the name the file already has. This must not be
    // reported as a name that already exists.
    Json s = t.ok("rename_database", {{"path", managed("Gleich.db").string()}, {"newName", " Gleich.db "}});
    EXPECT_EQ(s["activeName"], "Gleich");
    // Byte equality shows that neither the entries nor their order in the saved configuration
    // changed.
    EXPECT_EQ(file_bytes(t.data_dir() / "config.json"), config_before);
}

TEST_F(CollectionFilesTest, LetterCaseRenameWorksButNeverReplacesAnotherFile) {
    create("tour");
    insert_caches(active_connection(t), 2);
    // "tour.db" and "Tour.db" are two names on a case-sensitive file system, so this is a real
    // rename and the old name must be gone afterwards.
    Json s = t.ok("rename_database", {{"path", managed("tour.db").string()}, {"newName", "Tour"}});
    EXPECT_EQ(s["activePath"], managed("Tour.db").string());
    EXPECT_EQ(s["cacheCount"], 2);
    EXPECT_FALSE(fs::exists(managed("tour.db")));

    create("other");
    // Five rows mark the file that is in the way; "other" has none, so the final count would
    // reveal a replacement.
    make_collection(managed("OTHER.db"), 5);
    EXPECT_EQ(t.err("rename_database", {{"path", managed("other.db").string()}, {"newName", "OTHER"}}),
              "Eine Datenbank mit dem Namen 'OTHER' existiert bereits.");
    EXPECT_EQ(cache_rows(managed("OTHER.db")), 5);
}

TEST_F(CollectionFilesTest, RenameOfTheActiveCollectionWithAWalKeepsEveryRow) {
    create("Voll");
    insert_caches(active_connection(t), 200);
    const fs::path file = managed("Voll.db");
    ASSERT_GT(fs::file_size(wal_path(file)), 0u) << "the rows are still in the write-ahead log";
    Json s = t.ok("rename_database", {{"path", file.string()}, {"newName", "Leer"}});
    EXPECT_EQ(s["activeName"], "Leer");
    EXPECT_EQ(s["cacheCount"], 200);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(wal_path(file)));
    EXPECT_FALSE(fs::exists(shm_path(file)));
    // Removing the active entry closes its connection, so the count below comes from the files on
    // disk through a new connection and not from the app's open one.
    t.ok("remove_recent_database", {{"path", managed("Leer.db").string()}});
    EXPECT_EQ(cache_rows(managed("Leer.db")), 200);
}

// A file whose last writer ended without a checkpoint: its log is carried over.
TEST_F(CollectionFilesTest, RenameOfAnInactiveFileWithALeftoverWalKeepsEveryRow) {
    const fs::path live = outside / "live.db";
    // The writer stays open until the test ends. Closing it would normally run a checkpoint and
    // remove the log that the test wants to copy.
    auto writer = open_collection_connection(live);
    init_schema(writer);
    // Without this SQLite moves the log into the main file once it has grown enough, and the rows
    // would no longer depend on the log.
    writer.exec("PRAGMA wal_autocheckpoint = 0;");
    insert_caches(writer, 50);
    ASSERT_GT(fs::file_size(wal_path(live)), 0u);
    // Copying the main file and its log while the writer is idle gives the state that a crash
    // leaves: rows in the log and no shared-memory file.
    fs::copy_file(live, managed("crash.db"));
    fs::copy_file(wal_path(live), wal_path(managed("crash.db")));

    // Stale companions under the new name (here the log of another file) must
    // not be taken for the renamed file's log.
    auto other = open_collection_connection(outside / "fremd.db");
    init_schema(other);
    other.exec("PRAGMA wal_autocheckpoint = 0;");
    // Numbering from 1000 gives GC1000 to GC1006, which do not overlap with GC1 to GC50. If this
    // log were taken for the renamed file's own, the count would not be the expected 50.
    insert_caches(other, 7, 1000);
    write_file(wal_path(managed("gerettet.db")), file_bytes(wal_path(outside / "fremd.db")));
    write_file(shm_path(managed("gerettet.db")), "stale");

    t.ok("rename_database", {{"path", managed("crash.db").string()}, {"newName", "gerettet"}});
    EXPECT_EQ(cache_rows(managed("gerettet.db")), 50);
    // The log has to move with its file; left behind, it would be picked up by a later file of the
    // old name.
    EXPECT_FALSE(fs::exists(wal_path(managed("crash.db"))));
}

TEST_F(CollectionFilesTest, RenameOutsideAFullRecentListLeavesSixteen) {
    // Fills the list to exactly its limit of 15.
    for (int i = 1; i <= 15; ++i) create("R" + std::to_string(i));
    make_collection(managed("fremd.db"));
    // fremd.db was not in the list, so renaming it adds an entry at the front. Unlike creating or
    // opening, this does not cut the list, so 15 + 1 gives 16.
    t.ok("rename_database", {{"path", managed("fremd.db").string()}, {"newName", "neu"}});
    auto list = recent();
    EXPECT_EQ(list.size(), 16u);
    EXPECT_EQ(list.front(), managed("neu.db").string());
}

TEST_F(CollectionFilesTest, RemoveRecentOfTheActiveOneClosesIt) {
    create("Offen");
    Json s = t.ok("remove_recent_database", {{"path", managed("Offen.db").string()}});
    EXPECT_TRUE(s["activePath"].is_null());
    EXPECT_TRUE(fs::exists(managed("Offen.db"))) << "no file is touched";
    // A command that needs an open collection is refused, which shows that the connection is
    // closed and not just the entry removed.
    EXPECT_EQ(t.err("save_table_columns", {{"configJson", "{}"}}), "Keine aktive Datenbank geöffnet.");
}

TEST(CollectionStartup, LastActiveCollectionIsReopenedWhenItExists) {
    // Outlives the TestApp objects below, which share it as their data folder. Each one ends with
    // its block before the next starts, so state passes between them through files alone.
    TempDir data;
    {
        TestApp t(data.path());
        t.ok("create_database", {{"name", "Start"}});
        insert_caches(active_connection(t), 4);
    }
    {
        TestApp t(data.path());
        Json s = t.ok("get_db_status");
        EXPECT_EQ(s["activeName"], "Start");
        EXPECT_EQ(s["cacheCount"], 4);
    }
    // The configuration still names Start.db, so the next start meets a remembered path without a
    // file and has to come up with nothing active.
    fs::remove(data / "databases" / "Start.db");
    {
        TestApp t(data.path());
        EXPECT_TRUE(t.ok("get_db_status")["activePath"].is_null());
    }
}

}  // namespace
}  // namespace sorvane::db
