// The real files of other tools, imported as users bring them.
#include "import_fixture.h"
#include "zip_builder.h"

#include "db/collection_paths.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include <fstream>
#include <iterator>
#include <set>

namespace sorvane::gpx::test {
namespace {

using ::testing::IsEmpty;
using sorvane::testing::shared_testdata;
namespace fs = std::filesystem;

constexpr const char* kHomeZone = "cachebox3/GS_PQ/6004539_HomeZone.gpx";
constexpr const char* kHomeZoneWaypoints = "cachebox3/GS_PQ/6004539_HomeZone-wpts.gpx";

class RealFilesImportTest : public ImportTest {
protected:
    // Holds after both the query and its waypoint file were imported: the query alone brings the
    // 500 caches but no waypoints, the other file the 183 waypoints but no caches.
    void expect_home_zone() {
        EXPECT_EQ(count("SELECT COUNT(*) FROM caches"), 500);
        EXPECT_EQ(count("SELECT COUNT(*) FROM cache_logs"), 2534);
        EXPECT_EQ(count("SELECT COUNT(*) FROM waypoints"), 183);
        // The same number as the plain count above, because a waypoint whose parent code matches
        // no stored cache would drop out of the join.
        EXPECT_EQ(count("SELECT COUNT(*) FROM waypoints w JOIN caches c ON c.gc_code = w.parent_gc_code"), 183);
        EXPECT_EQ(count("SELECT COUNT(*) FROM caches WHERE gc_code <> UPPER(gc_code)"), 0);
        // The description index is filled in the background. Without this wait the two counts
        // below would race with the drain and could see queued entries or a partly filled index.
        wait_for_index_drain();
        EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_pending"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_fts"), 500);
    }
};

TEST_F(RealFilesImportTest, EveryGpxInputImports) {
    const struct {
        const char* file;
        std::uint64_t caches, waypoints;
        bool warnings_allowed;
    } files[] = {
        {"gpsbabel/gc/GC7FA4.gpx", 1, 0, false},
        {"gpsbabel/gc/GCGCA8.gpx", 1, 0, false},
        {"gpsbabel/gc/GCGCA8_nasty.gpx", 1, 0, false},
        {"gpsbabel/geocaching.gpx", 9, 0, false},
        {kHomeZone, 500, 0, false},
        {kHomeZoneWaypoints, 0, 183, false},
        {"cachebox3/GSAK_1_1.gpx", 1, 0, false},
        {"cachebox3/gsak-correctedCoords.gpx", 1, 0, false},
        {"cachebox3/TestCache3_WP_Parents_1_0.gpx", 1, 1, false},
        {"cachebox3/TestCache3_WP_Parents_1_1.gpx", 1, 1, false},
        {"cachebox3/GC2T9RW.gpx", 1, 1, false},
        {"cachebox3/GC52BKF.gpx", 1, 0, false},
        {"cachebox3/OCF19A.gpx", 1, 3, false},
        {"cachebox3/acb_export.gpx", 351, 434, true},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        // All files go into one collection, so the rows of the file before are removed first.
        // Otherwise caches and waypoints left over from it could mix with those of the next file.
        exec("DELETE FROM caches; DELETE FROM cache_logs; DELETE FROM waypoints; DELETE FROM cache_attributes;");
        const Json summary = import({shared_testdata(f.file).string()});
        EXPECT_EQ(summary["filesProcessed"], 1);
        // Only the sum is fixed, which leaves the split between new and updated entries open. For
        // acb_export.gpx imported and updated caches must add up to 351, and the waypoints below
        // to 434.
        EXPECT_EQ(summary["imported"].get<std::uint64_t>() + summary["updated"].get<std::uint64_t>(), f.caches);
        EXPECT_EQ(summary["waypointsImported"].get<std::uint64_t>() + summary["waypointsUpdated"].get<std::uint64_t>(),
                  f.waypoints);
        // The flag permits warnings but does not demand them, so acb_export.gpx passes with or
        // without any.
        if (!f.warnings_allowed) {
            EXPECT_THAT(summary["warnings"], IsEmpty());
        }
    }
}

TEST_F(RealFilesImportTest, TheHomeZonePocketQueryWithItsWaypointFile) {
    // The waypoint file is named before the file with the caches its waypoints belong to. The
    // order must not matter: all 183 still end up under their caches, and no warning is given.
    const Json summary =
        import({shared_testdata(kHomeZoneWaypoints).string(), shared_testdata(kHomeZone).string()});
    EXPECT_EQ(summary["imported"], 500);
    EXPECT_EQ(summary["logsImported"], 2534);
    EXPECT_EQ(summary["waypointsImported"], 183);
    EXPECT_EQ(summary["totalInDb"], 500);
    EXPECT_THAT(summary["warnings"], IsEmpty());
    expect_home_zone();
    // The second import finds the stored rows again, so the same 500 caches and 2534 logs are now
    // counted as updated.
    const Json again = import({shared_testdata(kHomeZone).string()});
    EXPECT_EQ(again["updated"], 500);
    EXPECT_EQ(again["logsUpdated"], 2534);
}

TEST_F(RealFilesImportTest, TheHomeZonePocketQueryAsAnArchive) {
    const auto read = [](const char* file) {
        std::ifstream in(shared_testdata(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string caches = read(kHomeZone), waypoints = read(kHomeZoneWaypoints);
    // The waypoint file is stored first in the archive as well. The single path given to the
    // import counts as two processed files, one for each GPX entry.
    write_zip(files / "6004539.zip", {{"6004539_HomeZone-wpts.gpx", waypoints}, {"6004539_HomeZone.gpx", caches}});
    const Json summary = import({(files / "6004539.zip").string()});
    EXPECT_EQ(summary["filesProcessed"], 2);
    EXPECT_THAT(summary["warnings"], IsEmpty());
    expect_home_zone();
}

// Every waypoint as "code > cache", for the waypoints whose cache is stored
// (only those go out with an export).
std::set<std::string> waypoints_under_caches(db::Connection& conn) {
    std::set<std::string> pairs;
    auto st = conn.prepare("SELECT w.code || ' > ' || w.parent_gc_code FROM waypoints w "
                           "JOIN caches c ON c.gc_code = w.parent_gc_code");
    while (st.step()) pairs.insert(st.get_text(0));
    return pairs;
}

// Each input is imported, exported with all its caches, and the export is imported into emptied
// tables. The pairs of waypoint and cache must be the same before and after.
TEST_F(RealFilesImportTest, AnExportImportedAgainKeepsEveryWaypointUnderItsCache) {
    const std::vector<std::vector<std::string>> inputs = {
        {"gpsbabel/gc/GC7FA4.gpx"}, {"gpsbabel/gc/GCGCA8.gpx"}, {"gpsbabel/gc/GCGCA8_nasty.gpx"},
        {"gpsbabel/geocaching.gpx"}, {kHomeZone, kHomeZoneWaypoints}, {"cachebox3/GSAK_1_1.gpx"},
        {"cachebox3/gsak-correctedCoords.gpx"}, {"cachebox3/TestCache3_WP_Parents_1_0.gpx"},
        {"cachebox3/TestCache3_WP_Parents_1_1.gpx"}, {"cachebox3/GC2T9RW.gpx"}, {"cachebox3/GC52BKF.gpx"},
        {"cachebox3/OCF19A.gpx"}, {"cachebox3/acb_export.gpx"},
    };
    const auto clear = [&] {
        exec("DELETE FROM caches; DELETE FROM cache_logs; DELETE FROM waypoints; DELETE FROM cache_attributes;");
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.front());
        clear();
        std::vector<std::string> paths;
        for (const std::string& file : input) paths.push_back(shared_testdata(file).string());
        import(paths);
        // Taken before the export and the second clearing, as the state the round trip has to
        // bring back.
        const std::set<std::string> before = waypoints_under_caches(conn());
        std::vector<std::string> codes;
        auto st = conn().prepare("SELECT gc_code FROM caches ORDER BY gc_code");
        while (st.step()) codes.push_back(st.get_text(0));
        const std::string exported = (files / "round-trip.gpx").string();
        t.ok("export_gpx_file", {{"path", exported}, {"gcCodes", codes}});
        // If the first import's rows stayed, the comparison below would pass even for an export
        // that had lost waypoints.
        clear();
        const Json again = import({exported});
        EXPECT_THAT(again["warnings"], IsEmpty());
        // The tables are empty at this point, so every exported cache has to count as new and none
        // as updated.
        EXPECT_EQ(again["imported"], codes.size());
        EXPECT_EQ(waypoints_under_caches(conn()), before);
        // Counted without the join, so a waypoint that came back without a stored cache shows up
        // here as one too many, though the set above would not contain it.
        EXPECT_EQ(count("SELECT COUNT(*) FROM waypoints"), static_cast<std::int64_t>(before.size()));
    }
}

// The import writes its pages into the log without checkpoints; afterwards the
// log is emptied, and the databases tab counts the file with its log meanwhile.
TEST_F(RealFilesImportTest, TheLogIsEmptiedAfterAnImportAndCountedInTheListedSize) {
    const fs::path file = t.ok("get_db_status")["activePath"].get<std::string>();
    // Asks for the status anew on each call. A file missing from the list gives 0, which cannot
    // equal the size of the existing database and so fails the comparison.
    const auto listed_size = [&] {
        const Json status = t.ok("get_db_status");
        for (const Json& entry : status["recentDatabases"])
            if (entry["path"] == file.string()) return entry["sizeBytes"].get<std::uintmax_t>();
        return std::uintmax_t{0};
    };
    const auto on_disk = [&] {
        std::error_code ec;
        // With an error code a missing log does not throw but counts as 0 bytes.
        const std::uintmax_t wal = fs::file_size(db::wal_path(file), ec);
        return fs::file_size(file) + (ec ? 0 : wal);
    };
    // With automatic checkpoints off the 200000-byte blob stays in the log. That makes the log big
    // enough for a listed size without it to differ clearly from the total on disk.
    exec("PRAGMA wal_autocheckpoint = 0; CREATE TABLE filler (x); INSERT INTO filler VALUES (zeroblob(200000));");
    ASSERT_GT(fs::file_size(db::wal_path(file)), 200000u);
    EXPECT_EQ(listed_size(), on_disk());
    // 1000 pages is SQLite's default, so the import below starts with the connection's usual
    // setting again.
    exec("DROP TABLE filler; PRAGMA wal_autocheckpoint = 1000;");

    import({shared_testdata(kHomeZone).string()});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The log may still be emptied after the import has answered, so its size is polled every 20
    // ms for at most 20 seconds. If the time runs out, the check after the loop reports it.
    while (fs::file_size(db::wal_path(file)) > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // This form of file_size throws for a missing file, so the log has to be there with length 0,
    // not deleted.
    EXPECT_EQ(fs::file_size(db::wal_path(file)), 0u);
    // An empty log alone would not show that the data was kept. The main file must have grown past
    // 3 MB, which the copied pages account for.
    EXPECT_GT(fs::file_size(file), 3'000'000u) << "the pages were copied into the file";
    EXPECT_EQ(listed_size(), on_disk());
}

TEST_F(RealFilesImportTest, CorrectedCoordinatesOfAGsakFileAreKept) {
    import({shared_testdata("cachebox3/gsak-correctedCoords.gpx").string()});
    // The file holds a single cache, so the query needs no WHERE to find the right row.
    EXPECT_EQ(quoted("caches", "has_corrected_coords"), "1");
    // quote() writes a missing value as NULL, so any other text means that a value was stored in
    // orig_lat.
    EXPECT_NE(quoted("caches", "orig_lat"), "NULL");
}

}  // namespace
}  // namespace sorvane::gpx::test
