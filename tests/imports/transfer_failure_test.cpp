// A transfer that fails leaves both collections as they were: forced
// failures in the target and in the source's deletion, unreadable source
// rows, and targets that are not collections.
#include "transfer_fixture.h"

#include "db/schema.h"

#include <fstream>

namespace sorvane::imports::test {
namespace {

using sorvane::testing::shared_testdata;

// The source has three caches with one waypoint and one log each, and the target an older GC2. A
// transfer of all three therefore both inserts and replaces, and a rollback has to undo both kinds
// of write.
class TransferFailureTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        db::Connection& s = source();
        for (const char* code : {"GC1", "GC2", "GC3"}) {
            insert_cache(s, code);
            insert_waypoint(s, std::string("WP") + code, code);
            insert_log(s, std::string("L") + code, code);
        }
        target = make_target("ziel");
        auto c = open(target);
        insert_cache(c, "GC2", "name = 'Ziel-Name'", "2020-01-01 00:00:00");
    }
    // Condenses a collection into one line: codes with names, then the row counts of waypoints,
    // logs and the two description tables. Without caches group_concat yields NULL, which turns
    // the whole chain into NULL and the answer into "<null>", so it needs at least one cache to
    // tell states apart.
    std::string fingerprint(const fs::path& path) {
        return text(path,
                    "SELECT (SELECT group_concat(gc_code || name, ',') FROM caches) || '|' || "
                    "(SELECT COUNT(*) FROM waypoints) || '|' || (SELECT COUNT(*) FROM cache_logs) || '|' || "
                    "(SELECT COUNT(*) FROM cache_desc_fts) || '|' || (SELECT COUNT(*) FROM cache_desc_pending)");
    }
    fs::path target;
};

TEST_F(TransferFailureTest, FailureInTheTargetRollsBackTheWholeWrite) {
    struct Case {
        std::string name;
        std::string trigger;
        std::string error;
    };
    // Each trigger stops the write at a different table. `error` is the beginning of the expected
    // message: a refused cache row is named in it, the other failures begin with the trigger's own
    // "nein".
    const std::vector<Case> cases{
        {"cache row", "BEFORE INSERT ON caches WHEN NEW.gc_code = 'GC3'", "Cache 'GC3' konnte nicht übertragen werden: nein"},
        {"log row", "BEFORE INSERT ON cache_logs WHEN NEW.log_id = 'LGC3'", "nein"},
        {"waypoint row", "BEFORE UPDATE ON waypoints", "nein"},
        {"index flush", "BEFORE DELETE ON cache_desc_pending", "nein"},
    };
    {
        auto c = open(target);
        // The source also has a WPGC1. Since the target already holds that code, the transfer has
        // to update the row, and without it the trigger on waypoint updates would not fire.
        insert_waypoint(c, "WPGC1", "GC1");
    }
    const std::string source_before = fingerprint(source_path());
    // Taken after the extra waypoint went in, so that row belongs to the state the rollback must
    // restore.
    const std::string target_before = fingerprint(target);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The trigger is stored in the target file, so it also applies to the connection the
        // transfer opens for itself. The connection used here is a temporary and closes at the end
        // of the statement.
        open(target).exec("CREATE TRIGGER fail " + c.trigger + " BEGIN SELECT RAISE(ABORT, 'nein'); END");
        const std::string error = refused(request({"GC1", "GC2", "GC3"}, target.string(), nullptr, "move"));
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        // The request is a move, so this also shows that nothing was deleted from the source after
        // the failed write.
        EXPECT_EQ(fingerprint(source_path()), source_before);
        EXPECT_EQ(fingerprint(target), target_before);
        // The name is used again by the next case, and its CREATE TRIGGER would fail if this one
        // were still there.
        open(target).exec("DROP TRIGGER fail");
    }
}

TEST_F(TransferFailureTest, FailureOfTheSourcesDeletionKeepsTheCachesInBothAndTheConfiguration) {
    // This trigger sits in the source and refuses only the deletion of GC3, so the write to the
    // target goes through first.
    source().exec("CREATE TRIGGER keep BEFORE DELETE ON caches WHEN OLD.gc_code = 'GC3' BEGIN SELECT RAISE(ABORT, 'nein'); END");
    const std::string config_before = file_bytes(t.data_dir() / "config.json");
    EXPECT_EQ(refused(request({"GC1", "GC2", "GC3"}, target.string(), nullptr, "move")),
              "Cache 'GC3' konnte nicht gelöscht werden: nein");
    // All three are still there, so the deletions of GC1 and GC2 do not survive the refusal of
    // GC3.
    EXPECT_EQ(count(source_path(), "SELECT COUNT(*) FROM caches"), 3);
    EXPECT_EQ(count(source_path(), "SELECT COUNT(*) FROM waypoints"), 3);
    // The target keeps what was written: its own GC2, now replaced, plus GC1 and GC3. A failed
    // deletion leaves caches in both collections rather than in neither.
    EXPECT_EQ(count(target, "SELECT COUNT(*) FROM caches"), 3);
    EXPECT_EQ(file_bytes(t.data_dir() / "config.json"), config_before);
}

TEST_F(TransferFailureTest, UnreadableSourceRowFailsBeforeAnythingIsWritten) {
    struct Case {
        std::string name;
        std::string damage;
        std::string error;
    };
    // SQLite accepts text in a numeric column, so the damage can be written with plain SQL and
    // shows only when the row is read. Each message names the cache the damaged row belongs to,
    // also for a waypoint, log or attribute.
    const std::vector<Case> cases{
        {"waypoint with text in lat", "UPDATE waypoints SET lat = 'nord' WHERE code = 'WPGC2'", "Cache 'GC2' konnte nicht gelesen werden: "},
        {"log with text in log_lat", "UPDATE cache_logs SET log_lat = 'x' WHERE log_id = 'LGC3'", "Cache 'GC3' konnte nicht gelesen werden: "},
        {"cache with text in lat", "UPDATE caches SET lat = 'nord' WHERE gc_code = 'GC3'", "Cache 'GC3' konnte nicht gelesen werden: "},
        {"attribute with text in its id", "INSERT INTO cache_attributes (gc_code, attribute_id, name) VALUES ('GC1', 'x', 'a')",
         "Cache 'GC1' konnte nicht gelesen werden: "},
    };
    const std::string target_before = fingerprint(target);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The damage is made on the application's own connection, so the transfer sees it although
        // it is not committed.
        source().exec("SAVEPOINT damage");
        source().exec(c.damage);
        const std::string error = refused(request({"GC1", "GC2", "GC3"}, target.string(), nullptr, "move"));
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        EXPECT_EQ(count(source_path(), "SELECT COUNT(*) FROM caches"), 3);
        EXPECT_EQ(fingerprint(target), target_before);
        // ROLLBACK TO undoes the damage but leaves the savepoint open. RELEASE ends it, so the
        // next case starts with intact rows and no open transaction.
        source().exec("ROLLBACK TO damage; RELEASE damage");
    }
}

TEST_F(TransferFailureTest, TargetsThatAreNotCollectionsAreRefusedUnchanged) {
    const fs::path outside = t.data_dir() / "fremd";
    fs::create_directories(outside / "ordner");
    fs::copy_file(shared_testdata("cachebox3/cacheboxFilterTestDB.db3"), outside / "cachebox.db3");
    {
        std::ofstream(outside / "notiz.txt") << "keine Datenbank\n";
    }
    struct Case {
        fs::path path;
        std::string error;
    };
    // The first message is given in full with the path. The others stop at the colon, because only
    // the beginning is compared and the detail after it is left open.
    const std::vector<Case> cases{
        {outside / "cachebox.db3", "Die Datei '" + (outside / "cachebox.db3").string() +
                                       "' ist keine Cache-Datenbank und wurde nicht verändert."},
        {outside / "notiz.txt", "Datenbank-Schema konnte nicht initialisiert werden: "},
        {outside / "ordner", "Zieldatenbank konnte nicht geöffnet werden: "},
        {"/dev/null", "Zieldatenbank konnte nicht geöffnet werden: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        // A folder and a device have no bytes to compare, so the content is kept for regular files
        // only.
        const std::string before = fs::is_regular_file(c.path) ? file_bytes(c.path) : "";
        const std::string error = refused(request({"GC1"}, c.path.string(), nullptr));
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        if (fs::is_regular_file(c.path)) {
            EXPECT_EQ(file_bytes(c.path), before);
        }
    }
    EXPECT_TRUE(fs::is_empty(outside / "ordner"));
    // The folder, the database and the text file made above. A fourth entry would be a side file,
    // such as a journal, left behind by the refused attempt.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 3);
    // SQLite names a journal after its database, so this is where one for /dev/null would appear.
    EXPECT_FALSE(fs::exists("/dev/null-journal"));
}

TEST(TransferTargetOpenTest, AnExistingTargetIsOpenedWithoutCreatingIt) {
    // An existing target that vanished after it was chosen must not come back
    // as an empty file.
    sorvane::testing::TempDir dir;
    EXPECT_THROW(db::open_collection_connection(dir / "weg.db", /*create=*/false), db::SqliteError);
    EXPECT_FALSE(fs::exists(dir / "weg.db"));
}

}  // namespace
}  // namespace sorvane::imports::test
