/*
 * Runs the backup_database command through a TestApp and checks the reply, the files on disk and
 * the error log. Sources and targets are built in a temporary folder with make_collection, each
 * with its own number of rows, so that cache_rows afterwards tells which collection a file holds.
 * Tests of refused or failed copies also compare what was there before with what is there after.
 */
#include "db/collection_paths.h"
#include "db_test_support.h"

#include <gtest/gtest.h>

namespace sorvane::db {
namespace {

using namespace sorvane::db::test;

constexpr const char* kSameAsSource = "Zielpfad für das Backup darf nicht mit der Quelldatenbank identisch sein.";

class BackupTest : public ::testing::Test {
protected:
    TestApp t;
    TempDir dir;
    Json backup(const fs::path& source, const fs::path& target) {
        return t.ok("backup_database", {{"sourcePath", source.string()}, {"targetPath", target.string()}});
    }
    std::string backup_error(const fs::path& source, const fs::path& target) {
        return t.err("backup_database", {{"sourcePath", source.string()}, {"targetPath", target.string()}});
    }
    // Names in the folder, to see that a failed backup leaves no partial file.
    std::vector<std::string> names_in(const fs::path& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        // Directory iteration has no guaranteed order, so the names are sorted to make two
        // listings comparable with ==.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(BackupTest, TargetWithoutExtensionTakesTheSources) {
    make_collection(dir / "Tour.sqlite", 3);
    // The row counts 3 and 1 keep the two sources apart. A source without an extension cannot lend
    // one, so its copy gets ".db" instead.
    make_collection(dir / "Tour", 1);
    // The folders "neu" and "tief" do not exist yet, so the command has to create both levels.
    EXPECT_EQ(backup(dir / "Tour.sqlite", dir / "neu" / "tief" / "backup"), (dir / "neu" / "tief" / "backup.sqlite").string());
    EXPECT_EQ(cache_rows(dir / "neu" / "tief" / "backup.sqlite"), 3);
    EXPECT_EQ(backup(dir / "Tour", dir / "backup"), (dir / "backup.db").string());
    // For std::filesystem "punkt." has the extension ".", which is not empty, so nothing is
    // appended.
    EXPECT_EQ(backup(dir / "Tour", dir / "punkt."), (dir / "punkt.").string()) << "an empty extension is kept";
    EXPECT_EQ(t.ok("get_db_status")["recentDatabases"].size(), 0u) << "a copy is not opened";
}

TEST_F(BackupTest, TargetNamingTheSourceIsRefusedUnderAnySpelling) {
    make_collection(dir / "x.db", 2);
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "x.db", dir / "link.db");
    const std::string before = file_bytes(dir / "x.db");
    // "x" belongs here because it takes the source's ".db" and so becomes x.db. The link has
    // another name but leads to the same file, which a comparison of path text would not notice.
    // The last target is the source's own write-ahead log.
    for (const fs::path& target : {dir / "x.db", dir / "x", dir / "." / "x.db", dir / "sub" / ".." / "x.db",
                                   dir / "link.db", wal_path(dir / "x.db")}) {
        EXPECT_EQ(backup_error(dir / "x.db", target), kSameAsSource) << target;
    }
    EXPECT_EQ(file_bytes(dir / "x.db"), before);
    EXPECT_EQ(cache_rows(dir / "x.db"), 2);
}

// Linux file names are case-sensitive: X.db is another file than x.db.
TEST_F(BackupTest, TargetInOtherLetterCaseIsAnotherFile) {
    make_collection(dir / "x.db", 2);
    EXPECT_EQ(backup(dir / "x.db", dir / "X.db"), (dir / "X.db").string());
    EXPECT_EQ(cache_rows(dir / "X.db"), 2);
    EXPECT_EQ(cache_rows(dir / "x.db"), 2);
}

TEST_F(BackupTest, ExistingTargetWithStaleCompanionsIsReplacedWhole) {
    make_collection(dir / "quelle.db", 4);
    make_collection(dir / "ziel.db", 9);
    // Companions left beside a replaced file belong to its old content. SQLite looks for a log by
    // file name, so they have to go together with the nine old rows.
    write_file(wal_path(dir / "ziel.db"), "stale log");
    write_file(shm_path(dir / "ziel.db"), "stale index");
    backup(dir / "quelle.db", dir / "ziel.db");
    EXPECT_FALSE(fs::exists(wal_path(dir / "ziel.db")));
    EXPECT_FALSE(fs::exists(shm_path(dir / "ziel.db")));
    EXPECT_EQ(cache_rows(dir / "ziel.db"), 4);
}

TEST_F(BackupTest, ActiveCollectionIsCopiedThroughItsConnection) {
    t.ok("create_database", {{"name", "Aktiv"}});
    insert_caches(active_connection(t), 7);
    const fs::path source = t.data_dir() / "databases" / "Aktiv.db";
    // Guards the point of the test: with an empty log, a plain copy of the main file would pass as
    // well.
    ASSERT_GT(fs::file_size(wal_path(source)), 0u);
    backup(source, dir / "kopie.db");
    EXPECT_EQ(cache_rows(dir / "kopie.db"), 7);
    Json s = t.ok("get_db_status");
    EXPECT_EQ(s["activeName"], "Aktiv");
    EXPECT_EQ(s["cacheCount"], 7);
}

TEST_F(BackupTest, OpenCollectionIsNeverATarget) {
    make_collection(dir / "andere.db", 1);
    t.ok("create_database", {{"name", "Aktiv"}});
    insert_caches(active_connection(t), 3);
    const fs::path active = t.data_dir() / "databases" / "Aktiv.db";
    // The source is a different file, so it is the open target that causes the refusal and not the
    // check for identical paths.
    std::string err = backup_error(dir / "andere.db", active);
    // rfind with position 0 tests for a prefix, which leaves the rest of the message free.
    EXPECT_EQ(err.rfind("Zielpfad für das Backup ist eine geöffnete Datenbank", 0), 0u) << err;
    EXPECT_EQ(t.ok("get_db_status")["cacheCount"], 3);
}

// A failed copy keeps an earlier backup: the new one is written beside it first.
TEST_F(BackupTest, FailedCopyKeepsTheOldTargetAndLeavesNoPartialFile) {
    // 8192 bytes of 'x' lack the SQLite header, so the source exists but fails once SQLite reads
    // it.
    write_file(dir / "kaputt.db", std::string(8192, 'x'));
    make_collection(dir / "alt.db", 5);
    const std::string before = file_bytes(dir / "alt.db");
    const auto names_before = names_in(dir.path());
    EXPECT_EQ(backup_error(dir / "kaputt.db", dir / "alt.db"), "Backup konnte nicht erstellt werden: file is not a database");
    EXPECT_EQ(file_bytes(dir / "alt.db"), before);
    // The folder listing would show a partial file under whatever name it was written.
    EXPECT_EQ(names_in(dir.path()), names_before);
    EXPECT_EQ(error_log_entries(t, "db.backup"), 1);
}

TEST_F(BackupTest, MissingSourceIsAnsweredAndLogged) {
    EXPECT_EQ(backup_error(dir / "fehlt.db", dir / "ziel.db"),
              "Datenbankdatei '" + (dir / "fehlt.db").string() + "' wurde nicht gefunden.");
    EXPECT_EQ(error_log_entries(t, "db.backup"), 1);
    EXPECT_FALSE(fs::exists(dir / "ziel.db"));
}

TEST_F(BackupTest, UncreatableTargetFolderIsAnswered) {
    make_collection(dir / "q.db");
    // A regular file stands where the target needs a folder, so creating the folder fails whatever
    // the user's permissions are.
    write_file(dir / "datei", "ich bin kein Ordner");
    std::string err = backup_error(dir / "q.db", dir / "datei" / "b.db");
    EXPECT_EQ(err.rfind("Zielordner '" + (dir / "datei").string() + "' konnte nicht erstellt werden: ", 0), 0u) << err;
}

}  // namespace
}  // namespace sorvane::db
