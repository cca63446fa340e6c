// Crash safety: the GPX import of a real pocket query (with the background
// drain of the description index after it), the drain alone, a backup and the
// transfers between collections (a move and a copy), each
// killed with SIGKILL at many moments of its run. After every kill the
// collection opens, is sound, and holds exactly one of the states that the
// uninterrupted run passes through; a backup's target is the old copy or a
// complete new one. SORVANE_KILL_RUNS=<n> runs n kills per operation.
#include "collection_state.h"
#include "db/sqlite.h"
#include "kill_series.h"
#include "testkit/testkit.h"
#include "db/fts/description_drainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <mutex>

namespace sorvane::robustness {
namespace {

namespace fs = std::filesystem;
using sorvane::testing::shared_testdata;
using sorvane::testing::TempDir;
using sorvane::testing::TestApp;

// How the killed runs ended, for the report at the end of each test.
class Tally {
public:
    // Called from the worker threads of a series, hence the lock. `print` takes none and must wait
    // until `run_kill_series` has returned, when its threads are joined.
    void add(const std::string& outcome) {
        std::lock_guard lock(mutex_);
        ++counts_[outcome];
    }
    void print(const std::string& title) const {
        std::cout << title << ":";
        for (const auto& [outcome, n] : counts_) std::cout << "  " << outcome << " " << n;
        std::cout << std::endl;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, int> counts_;
};

// The program opens the collection again and answers an ordinary command.
void expect_program_opens(const fs::path& run_dir, const fs::path& collection) {
    // Starts the program on the folder the killed run left, with that run's own config.json. The
    // checks call this last, because a started program may write to the files, for instance by
    // draining the index queue.
    TestApp t(run_dir);
    const Json status = t.ok("get_db_status");
    EXPECT_EQ(status["activePath"], collection.string()) << "the collection is not open again after the kill";
}

// The uninterrupted run supplies the list of permitted states, and each killed run must be found
// in that list. This works because the fingerprint leaves out write times: two runs of the same
// import pass through equal states.
TEST(KillTest, GpxImportOfAPocketQueryLeavesOnlyWholeTransactions) {
    TempDir work;
    const fs::path template_dir = work / "template";
    {
        // The inner block ends the program before the folder is copied, so the template is not in
        // use while the runs take their copies.
        TestApp t(template_dir);
        t.ok("create_database", {{"name", "Abgebrochen"}});
        // Caches already stored, some of which the pocket query updates.
        t.ok("import_gpx_files", {{"paths", {shared_testdata("cachebox3/GC2T9RW.gpx").string(),
                                             shared_testdata("cachebox3/GSAK_1_1.gpx").string()}}});
    }
    const fs::path pocket_query = shared_testdata("cachebox3/GS_PQ/6004539_HomeZone.gpx");
    KillSeries series{template_dir, work.path(), "import_gpx_files",
                      [&](const fs::path&) { return Json{{"paths", {pocket_query.string()}}}; },
                      kills_from_environment(50)};

    const RecordedRun recorded = record_run(series);
    ASSERT_EQ(recorded.exit_code, 0) << recorded.output;
    // A single state would leave no gap between two commits for a kill to fall into.
    ASSERT_GE(recorded.states.size(), 2u) << "the import committed nothing";
    // The template's own state goes in front, so index 0 means that nothing of the import was
    // stored, and index n the n-th recorded state.
    std::vector<std::string> states{to_line(read_collection_state(active_collection(template_dir)))};
    states.insert(states.end(), recorded.states.begin(), recorded.states.end());
    ASSERT_NE(states.front(), states.back()) << "the import changed nothing";

    // Measured apart from the recorded run, because recording slows a run down and the kills would
    // then be aimed too late.
    const auto whole = timed_run(series);
    Tally tally;
    // The check runs on several threads at once. It only reads `states`, and `tally` has its own
    // lock. An ASSERT inside it leaves the check of this one run, which is then missing from the
    // tally; the series goes on.
    const int killed_runs = run_kill_series(series, whole, [&](const fs::path& run_dir, bool killed) {
        const fs::path collection = active_collection(run_dir);
        ASSERT_EQ(integrity_check(collection), "ok");
        const std::string state = to_line(read_collection_state(collection));
        // Takes the first match, so a recorded state equal to the starting one counts as index 0.
        const auto found = std::find(states.begin(), states.end(), state);
        EXPECT_NE(found, states.end()) << "a state between transactions: " << state;
        const auto index = found - states.begin();
        // The order of the questions matters: a run that ended by itself is "finished" whatever it
        // holds, though its state was checked above like the others. A state that is not in the
        // list has the index `states.size()`, so it must be caught before the last branch turns it
        // into a commit number.
        tally.add(!killed                  ? "finished"
                  : index == 0               ? "killed-before"
                  : found == states.end()    ? "killed-torn"
                                             : "killed-after-commit-" + std::to_string(index));
        expect_program_opens(run_dir, collection);
    });
    std::cout << "uninterrupted import: " << whole.count() / 1000 << " ms, " << states.size()
              << " states" << std::endl;
    tally.print("killed imports");
    // A series gives up after four rounds, so too few kills means that most runs ended before
    // their moment and the test has shown less than it claims.
    EXPECT_GE(killed_runs, series.kills);
}

// A data folder with one new, active collection; answers its file.
fs::path data_folder_with_collection(const fs::path& data_dir, const std::string& name) {
    {
        // config.json is read for the answer only after this program has ended.
        TestApp t(data_dir);
        t.ok("create_database", {{"name", name}});
    }
    return active_collection(data_dir);
}

// A collection with `count` caches with long descriptions, numbered from `first`.
void add_caches(const fs::path& collection, int first, int count) {
    // Writes straight to the file, so thousands of caches need no import file. The number is part
    // of the code, so calls for one collection use ranges that do not overlap, such as 1 to 500
    // and then 501 to 30500.
    db::Connection conn = db::Connection::open(collection);
    db::Transaction tx(conn);
    auto st = conn.prepare(
        "INSERT INTO caches (gc_code, name, lat, lon, long_description) VALUES (?1, ?2, 50, 8, ?3)");
    for (int i = first; i < first + count; ++i) {
        st.bind(1, "GCK" + std::to_string(i)).bind(2, "Cache " + std::to_string(i));
        // 600 equal letters make the text long, with the letter changing from cache to cache: 'b'
        // for 1, 'a' for 26. The number at the end makes each description unique, and the drain
        // test searches for it.
        st.bind(3, std::string(600, static_cast<char>('a' + i % 26)) + " Beschreibung " + std::to_string(i));
        st.run();
        st.reset();
    }
    tx.commit();
}

// The target exists before the killed backup begins, since the danger is losing the old copy while
// the new one is being written. The old copy holds 500 caches and the source 30,500, so anything
// in between is recognised as partial.
TEST(KillTest, BackupTargetIsTheOldCopyOrACompleteNewOne) {
    TempDir work;
    const fs::path template_dir = work / "template";
    const fs::path source = data_folder_with_collection(template_dir, "Quelle");
    add_caches(source, 1, 500);
    {
        TestApp t(template_dir);
        // The first backup runs to its end and becomes the old copy in the template. The source
        // grows only afterwards.
        t.ok("backup_database", {{"sourcePath", source.string()},
                                 {"targetPath", (template_dir / "Sicherung" / "Kopie.db").string()}});
    }
    add_caches(source, 501, 30000);
    // Both permitted results are known before the first kill: the target as it was, and the source
    // as it is now.
    const CollectionState old_copy = read_collection_state(template_dir / "Sicherung" / "Kopie.db");
    const CollectionState complete = read_collection_state(source);
    ASSERT_NE(old_copy, complete);

    KillSeries series{template_dir, work.path(), "backup_database",
                      [](const fs::path& run_dir) {
                          // Both paths are built from the run's own folder. Paths into the
                          // template would let parallel runs write to one target and spoil the old
                          // copy for later runs.
                          const fs::path collection = active_collection(run_dir);
                          return Json{{"sourcePath", collection.string()},
                                      {"targetPath", (run_dir / "Sicherung" / "Kopie.db").string()}};
                      },
                      kills_from_environment(50)};
    const RecordedRun recorded = record_run(series);
    ASSERT_EQ(recorded.exit_code, 0) << recorded.output;

    Tally tally;
    const auto whole = timed_run(series);
    const int killed_runs = run_kill_series(series, whole, [&](const fs::path& run_dir, bool killed) {
        const fs::path target = run_dir / "Sicherung" / "Kopie.db";
        // Stops this check if the target is missing. Opening a path that is not there could
        // otherwise hide the loss behind a different failure.
        ASSERT_TRUE(fs::is_regular_file(target)) << "the old copy is gone";
        ASSERT_EQ(integrity_check(target), "ok");
        const CollectionState copy = read_collection_state(target);
        // The comparison includes the checksum, so a target with the right number of rows but
        // other contents fails as well.
        EXPECT_TRUE(copy == old_copy || copy == complete) << "a partial copy: " << to_line(copy);
        const fs::path collection = active_collection(run_dir);
        // The backup only reads the source, so even a kill in the middle must leave it at the same
        // fingerprint.
        EXPECT_EQ(read_collection_state(collection), complete) << "the source changed";
        tally.add(std::string(killed ? "killed-" : "finished-") + (copy == complete ? "new" : "old"));
        expect_program_opens(run_dir, collection);
    });
    std::cout << "uninterrupted backup: " << whole.count() / 1000 << " ms" << std::endl;
    tally.print("killed backups");
    EXPECT_GE(killed_runs, series.kills);
}

// The number of caches whose description still waits for the index. The -1 for a missing answer
// keeps it apart from an empty queue.
int64_t queued_descriptions(const fs::path& collection) {
    db::Connection conn = db::Connection::open(collection);
    return conn.query_int("SELECT COUNT(*) FROM cache_desc_pending").value_or(-1);
}

// The background drain of the description index, killed at any moment:
// the collection is whole and unchanged, and the next start drains the rest.
TEST(KillTest, BackgroundDrainLeavesTheCollectionWholeAndTheNextStartDrainsTheRest) {
    TempDir work;
    const fs::path template_dir = work / "template";
    const fs::path source = data_folder_with_collection(template_dir, "Index");
    constexpr int kCaches = 6000;
    add_caches(source, 1, kCaches);  // queued by the schema's triggers
    // Proves that the queue is full before any program starts; with an empty one the runs would
    // have nothing to drain and the kills nothing to hit.
    ASSERT_EQ(queued_descriptions(source), kCaches);
    const CollectionState before = read_collection_state(source);

    // The program starts with the queue not empty, drains it and ends.
    KillSeries series{template_dir, work.path(), "get_db_status", [](const fs::path&) { return Json::object(); },
                      kills_from_environment(50)};
    // The command itself is a mere status query, so nearly all of what a kill can interrupt is the
    // start and the drain behind it.
    const RecordedRun recorded = record_run(series);
    ASSERT_EQ(recorded.exit_code, 0) << recorded.output;
    // The helper must have emptied the queue by the time it exits. If it left early, the kill
    // moments would not reach into the drain.
    ASSERT_EQ(queued_descriptions(work / "recorded" / "databases" / "Index.db"), 0) << "the run drained nothing";

    Tally tally;
    const auto whole = timed_run(series);
    const int killed_runs = run_kill_series(series, whole, [&](const fs::path& run_dir, bool killed) {
        const fs::path collection = active_collection(run_dir);
        ASSERT_EQ(integrity_check(collection), "ok");
        // The queue and the index tables begin with "cache_desc_", which the fingerprint skips. So
        // it stays equal while the drain moves on, and a difference means that the stored data
        // itself was touched.
        EXPECT_EQ(read_collection_state(collection), before) << "the drain changed the caches";
        // Read before the program is started again, because that start empties the queue. Of 6000
        // entries, 6000 left means the kill came before the first batch was stored, 0 that all was
        // done, and anything between that it hit the drain.
        const int64_t left = queued_descriptions(collection);
        tally.add(std::string(killed ? "killed-" : "finished-") +
                  (left == kCaches ? "before-drain" : left == 0 ? "drained" : "during-drain"));
        {
            // The second start picks up what the kill left. Waiting for the drainer to be idle
            // makes the counts below final, and the block ends the program before they are read.
            TestApp again(run_dir);
            fts::description_drainer(again.app()).wait_idle();
        }
        EXPECT_EQ(queued_descriptions(collection), 0) << "the next start left descriptions queued";
        ASSERT_EQ(integrity_check(collection), "ok");
        db::Connection conn = db::Connection::open(collection);
        // Exactly one index row per cache: a batch lost by the kill would give fewer, one stored
        // twice would give more.
        EXPECT_EQ(conn.query_int("SELECT COUNT(*) FROM cache_desc_fts"), kCaches);
        // The count alone would accept rows with the wrong text. The blank after 77 keeps 770 to
        // 779 out, so a single row matches.
        EXPECT_EQ(conn.query_int("SELECT COUNT(*) FROM cache_desc_fts WHERE long_plain LIKE '% beschreibung 77 %'"), 1);
    });
    std::cout << "uninterrupted start and drain: " << whole.count() / 1000 << " ms" << std::endl;
    tally.print("killed drains");
    EXPECT_GE(killed_runs, series.kills);
}

// Caches numbered from `first`, each with a long description, three logs,
// a waypoint and two attributes; `name` tells two versions apart.
void add_transfer_caches(const fs::path& collection, int first, int count, const std::string& name) {
    // Each cache brings seven rows: itself, three logs, a waypoint and two attributes. A transfer
    // that forgets one of these tables therefore shows in the counts.
    db::Connection conn = db::Connection::open(collection);
    db::Transaction tx(conn);
    auto cache = conn.prepare(
        "INSERT INTO caches (gc_code, name, lat, lon, long_description) VALUES (?1, ?2, 50, 8, ?3)");
    auto log = conn.prepare("INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text) "
                            "VALUES (?1, ?2, '2024-01-01', 'Found it', 'someone', ?3)");
    // ?1 stands here twice, so the waypoint's name is its code.
    auto waypoint = conn.prepare(
        "INSERT INTO waypoints (code, parent_gc_code, name, lat, lon) VALUES (?1, ?2, ?1, 50.1, 8.1)");
    auto attribute = conn.prepare("INSERT INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES (?1, ?2, 1, 'a')");
    for (int i = first; i < first + count; ++i) {
        // The code depends on the number alone. Two collections filled over the same range share
        // their codes and differ in `name`, which makes an overwritten cache visible in the
        // checksum.
        const std::string code = "GCT" + std::to_string(i);
        cache.bind(1, code).bind(2, name + " " + std::to_string(i));
        cache.bind(3, std::string(600, static_cast<char>('a' + i % 26)) + " Beschreibung " + std::to_string(i));
        cache.run();
        cache.reset();
        for (int k = 0; k < 3; ++k) {
            log.bind(1, code + "-L" + std::to_string(k)).bind(2, code).bind(3, name + " log " + std::to_string(k));
            log.run();
            log.reset();
        }
        waypoint.bind(1, "WT" + std::to_string(i)).bind(2, code);
        waypoint.run();
        waypoint.reset();
        for (int id : {1, 2}) {
            attribute.bind(1, code).bind(2, id);
            attribute.run();
            attribute.reset();
        }
    }
    tx.commit();
}

// Counts from 1, so it names the caches that `add_transfer_caches` makes when its `first` is 1.
std::vector<std::string> transfer_codes(int count) {
    std::vector<std::string> codes;
    for (int i = 1; i <= count; ++i) codes.push_back("GCT" + std::to_string(i));
    return codes;
}

// Row counts alone: a new target's metadata holds its own creation time.
bool same_counts(const CollectionState& a, const CollectionState& b) {
    return a.caches == b.caches && a.logs == b.logs && a.waypoints == b.waypoints && a.rows == b.rows;
}

// Two files change in one operation, each in commits of its own, so a kill may fall between them.
// Each file must be in its old or its new state, and of the mixed pairs only one is allowed: the
// target already written and the source still full.
TEST(KillTest, MoveIntoAnExistingTargetLeavesEachFileBeforeOrAfterAndNeverLosesACache) {
    TempDir work;
    const fs::path template_dir = work / "template";
    {
        TestApp t(template_dir);
        // "Quelle" is created second and so stays the active collection, which the line after the
        // block takes as the source.
        t.ok("create_database", {{"name", "Ziel"}});
        t.ok("create_database", {{"name", "Quelle"}});
    }
    const fs::path source = active_collection(template_dir);
    const fs::path target = template_dir / "databases" / "Ziel.db";
    add_transfer_caches(source, 1, 3000, "Quelle");
    // The ranges 1 to 3000 and 2001 to 4000 share 1000 caches. After the move the target holds
    // 4000, and the shared ones carry the source's version because of the "overwrite" policy.
    add_transfer_caches(target, 2001, 2000, "Ziel");  // holds a third of them already
    KillSeries series{template_dir, work.path(), "transfer_caches_to_database",
                      [](const fs::path& run_dir) {
                          return Json{{"request",
                                       {{"gcCodes", transfer_codes(3000)},
                                        {"targetDbPath", (run_dir / "databases" / "Ziel.db").string()},
                                        {"newTargetDbName", nullptr},
                                        {"mode", "move"},
                                        {"conflictPolicy", "overwrite"}}}};
                      },
                      kills_from_environment(50)};
    // Taken once both files are filled and before any run, as the "before" half of the comparison;
    // the recorded run supplies the "after" half.
    const CollectionState source_before = read_collection_state(source);
    const CollectionState target_before = read_collection_state(target);
    const RecordedRun recorded = record_run(series);
    ASSERT_EQ(recorded.exit_code, 0) << recorded.output;
    const CollectionState source_after = read_collection_state(work / "recorded" / "databases" / "Quelle.db");
    const CollectionState target_after = read_collection_state(work / "recorded" / "databases" / "Ziel.db");
    // Fixes what the recorded run must have reached. If it had moved only a part, its end state
    // would be a wrong measure for the killed runs.
    ASSERT_EQ(source_after.caches, 0);
    ASSERT_EQ(target_after.caches, 4000);

    Tally tally;
    const auto whole = timed_run(series);
    const int killed_runs = run_kill_series(series, whole, [&](const fs::path& run_dir, bool killed) {
        const fs::path run_source = run_dir / "databases" / "Quelle.db";
        const fs::path run_target = run_dir / "databases" / "Ziel.db";
        ASSERT_EQ(integrity_check(run_source), "ok");
        ASSERT_EQ(integrity_check(run_target), "ok");
        const CollectionState s = read_collection_state(run_source);
        const CollectionState t = read_collection_state(run_target);
        EXPECT_TRUE(s == source_before || s == source_after) << "source between states: " << to_line(s);
        EXPECT_TRUE(t == target_before || t == target_after) << "target between states: " << to_line(t);
        // The order of the move, written as a condition: an emptied source demands a written
        // target. The reverse is not demanded, since a kill between the two leaves the caches in
        // both files, which loses nothing.
        if (s == source_after) EXPECT_EQ(t, target_after) << "caches left the source before the target had them";
        // The two halves of the name tell the files apart; "killed-source-kept-target-written" is
        // a kill that fell between the two commits.
        tally.add(std::string(killed ? "killed" : "finished") + (s == source_after ? "-moved" : "-source-kept") +
                  (t == target_after ? "-target-written" : "-target-old"));
        expect_program_opens(run_dir, run_source);
    });
    std::cout << "uninterrupted move: " << whole.count() / 1000 << " ms" << std::endl;
    tally.print("killed moves");
    EXPECT_GE(killed_runs, series.kills);
}

// The target does not exist at first, so there is one more permitted result than in the move: no
// file at all. A file without caches is allowed too, because creating the collection and filling
// it are separate steps.
TEST(KillTest, CopyIntoANewTargetLeavesItAbsentEmptyOrComplete) {
    TempDir work;
    const fs::path template_dir = work / "template";
    const fs::path source = data_folder_with_collection(template_dir, "Quelle");
    add_transfer_caches(source, 1, 3000, "Quelle");
    KillSeries series{template_dir, work.path(), "transfer_caches_to_database",
                      [](const fs::path&) {
                          return Json{{"request",
                                       {{"gcCodes", transfer_codes(3000)},
                                        {"targetDbPath", nullptr},
                                        {"newTargetDbName", "Neu"},
                                        {"mode", "copy"},
                                        {"conflictPolicy", "overwrite"}}}};
                      },
                      kills_from_environment(50)};
    // A copy must leave the source alone, so this one state is valid at every moment and no
    // "after" state is needed.
    const CollectionState source_before = read_collection_state(source);
    const RecordedRun recorded = record_run(series);
    ASSERT_EQ(recorded.exit_code, 0) << recorded.output;
    // The recorded run's new file is the measure for a complete copy, by its row counts only.
    const CollectionState complete = read_collection_state(work / "recorded" / "databases" / "Neu.db");
    ASSERT_EQ(complete.caches, 3000);

    Tally tally;
    const auto whole = timed_run(series);
    const int killed_runs = run_kill_series(series, whole, [&](const fs::path& run_dir, bool killed) {
        const fs::path run_source = run_dir / "databases" / "Quelle.db";
        const fs::path run_target = run_dir / "databases" / "Neu.db";
        ASSERT_EQ(integrity_check(run_source), "ok");
        EXPECT_EQ(read_collection_state(run_source), source_before) << "a copy changed the source";
        std::string outcome = "absent";
        // A kill before the file was created leaves nothing to open, and the outcome stays
        // "absent".
        if (fs::exists(run_target)) {
            // The program opens a half-created file as a collection again.
            {
                // The target is opened through the program first, so a file whose creation was cut
                // short is taken up the way a user would do it. Opening the source afterwards
                // makes it the active collection again, which `expect_program_opens` relies on
                // below.
                TestApp t(run_dir);
                t.ok("open_database", {{"path", run_target.string()}});
                t.ok("open_database", {{"path", run_source.string()}});
            }
            ASSERT_EQ(integrity_check(run_target), "ok");
            const CollectionState target = read_collection_state(run_target);
            // The caches and the logs are tested separately: a target with no caches but some logs
            // passes this line and fails the next one.
            EXPECT_TRUE(target.caches == 0 || same_counts(target, complete)) << "a partial copy: " << to_line(target);
            EXPECT_TRUE(target.logs == 0 || same_counts(target, complete)) << "a partial copy: " << to_line(target);
            // Anything that is not empty counts as "complete" here; a partial copy has been
            // reported by the two lines above.
            outcome = target.caches == 0 ? "empty" : "complete";
        }
        tally.add(std::string(killed ? "killed-" : "finished-") + outcome);
        expect_program_opens(run_dir, run_source);
    });
    std::cout << "uninterrupted copy: " << whole.count() / 1000 << " ms" << std::endl;
    tally.print("killed copies");
    EXPECT_GE(killed_runs, series.kills);
}

}  // namespace
}  // namespace sorvane::robustness
