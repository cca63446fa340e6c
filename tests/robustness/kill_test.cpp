// Crash safety: the GPX import of a real pocket query and a backup, each
// killed with SIGKILL at many moments of its run. After every kill the
// collection opens, is sound, and holds exactly one of the states that the
// uninterrupted run passes through; a backup's target is the old copy or a
// complete new one. SORVANE_KILL_RUNS=<n> runs n kills per operation.
#include "collection_state.h"
#include "db/sqlite.h"
#include "kill_series.h"
#include "testkit/testkit.h"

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
    TestApp t(run_dir);
    const Json status = t.ok("get_db_status");
    EXPECT_EQ(status["activePath"], collection.string()) << "the collection is not open again after the kill";
}

TEST(KillTest, GpxImportOfAPocketQueryLeavesOnlyWholeTransactions) {
    TempDir work;
    const fs::path template_dir = work / "template";
    {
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
    ASSERT_GE(recorded.states.size(), 2u) << "the import committed nothing";
    std::vector<std::string> states{to_line(read_collection_state(active_collection(template_dir)))};
    states.insert(states.end(), recorded.states.begin(), recorded.states.end());
    ASSERT_NE(states.front(), states.back()) << "the import changed nothing";

    const auto whole = timed_run(series);
    Tally tally;
    const int killed_runs = run_kill_series(series, whole, [&](const fs::path& run_dir, bool killed) {
        const fs::path collection = active_collection(run_dir);
        ASSERT_EQ(integrity_check(collection), "ok");
        const std::string state = to_line(read_collection_state(collection));
        const auto found = std::find(states.begin(), states.end(), state);
        EXPECT_NE(found, states.end()) << "a state between transactions: " << state;
        const auto index = found - states.begin();
        tally.add(!killed                  ? "finished"
                  : index == 0               ? "killed-before"
                  : found == states.end()    ? "killed-torn"
                                             : "killed-after-commit-" + std::to_string(index));
        expect_program_opens(run_dir, collection);
    });
    std::cout << "uninterrupted import: " << whole.count() / 1000 << " ms, " << states.size()
              << " states" << std::endl;
    tally.print("killed imports");
    EXPECT_GE(killed_runs, series.kills);
}

// A collection with `count` caches with long descriptions, numbered from `first`.
void add_caches(const fs::path& collection, int first, int count) {
    db::Connection conn = db::Connection::open(collection);
    db::Transaction tx(conn);
    auto st = conn.prepare(
        "INSERT INTO caches (gc_code, name, lat, lon, long_description) VALUES (?1, ?2, 50, 8, ?3)");
    for (int i = first; i < first + count; ++i) {
        st.bind(1, "GCK" + std::to_string(i)).bind(2, "Cache " + std::to_string(i));
        st.bind(3, std::string(600, static_cast<char>('a' + i % 26)) + " Beschreibung " + std::to_string(i));
        st.run();
        st.reset();
    }
    tx.commit();
}

TEST(KillTest, BackupTargetIsTheOldCopyOrACompleteNewOne) {
    TempDir work;
    const fs::path template_dir = work / "template";
    {
        TestApp t(template_dir);
        t.ok("create_database", {{"name", "Quelle"}});
    }
    const fs::path source = active_collection(template_dir);
    add_caches(source, 1, 500);
    {
        TestApp t(template_dir);
        t.ok("backup_database", {{"sourcePath", source.string()},
                                 {"targetPath", (template_dir / "Sicherung" / "Kopie.db").string()}});
    }
    add_caches(source, 501, 30000);
    const CollectionState old_copy = read_collection_state(template_dir / "Sicherung" / "Kopie.db");
    const CollectionState complete = read_collection_state(source);
    ASSERT_NE(old_copy, complete);

    KillSeries series{template_dir, work.path(), "backup_database",
                      [](const fs::path& run_dir) {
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
        ASSERT_TRUE(fs::is_regular_file(target)) << "the old copy is gone";
        ASSERT_EQ(integrity_check(target), "ok");
        const CollectionState copy = read_collection_state(target);
        EXPECT_TRUE(copy == old_copy || copy == complete) << "a partial copy: " << to_line(copy);
        const fs::path collection = active_collection(run_dir);
        EXPECT_EQ(read_collection_state(collection), complete) << "the source changed";
        tally.add(std::string(killed ? "killed-" : "finished-") + (copy == complete ? "new" : "old"));
        expect_program_opens(run_dir, collection);
    });
    std::cout << "uninterrupted backup: " << whole.count() / 1000 << " ms" << std::endl;
    tally.print("killed backups");
    EXPECT_GE(killed_runs, series.kills);
}

}  // namespace
}  // namespace sorvane::robustness
