// The real files of other tools, imported as users bring them.
#include "import_fixture.h"
#include "zip_builder.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

namespace sorvane::gpx::test {
namespace {

using ::testing::IsEmpty;
using sorvane::testing::shared_testdata;

constexpr const char* kHomeZone = "cachebox3/GS_PQ/6004539_HomeZone.gpx";
constexpr const char* kHomeZoneWaypoints = "cachebox3/GS_PQ/6004539_HomeZone-wpts.gpx";

class RealFilesImportTest : public ImportTest {
protected:
    void expect_home_zone() {
        EXPECT_EQ(count("SELECT COUNT(*) FROM caches"), 500);
        EXPECT_EQ(count("SELECT COUNT(*) FROM cache_logs"), 2534);
        EXPECT_EQ(count("SELECT COUNT(*) FROM waypoints"), 183);
        EXPECT_EQ(count("SELECT COUNT(*) FROM waypoints w JOIN caches c ON c.gc_code = w.parent_gc_code"), 183);
        EXPECT_EQ(count("SELECT COUNT(*) FROM caches WHERE gc_code <> UPPER(gc_code)"), 0);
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
        exec("DELETE FROM caches; DELETE FROM cache_logs; DELETE FROM waypoints; DELETE FROM cache_attributes;");
        const Json summary = import({shared_testdata(f.file).string()});
        EXPECT_EQ(summary["filesProcessed"], 1);
        EXPECT_EQ(summary["imported"].get<std::uint64_t>() + summary["updated"].get<std::uint64_t>(), f.caches);
        EXPECT_EQ(summary["waypointsImported"].get<std::uint64_t>() + summary["waypointsUpdated"].get<std::uint64_t>(),
                  f.waypoints);
        if (!f.warnings_allowed) {
            EXPECT_THAT(summary["warnings"], IsEmpty());
        }
    }
}

TEST_F(RealFilesImportTest, TheHomeZonePocketQueryWithItsWaypointFile) {
    const Json summary =
        import({shared_testdata(kHomeZoneWaypoints).string(), shared_testdata(kHomeZone).string()});
    EXPECT_EQ(summary["imported"], 500);
    EXPECT_EQ(summary["logsImported"], 2534);
    EXPECT_EQ(summary["waypointsImported"], 183);
    EXPECT_EQ(summary["totalInDb"], 500);
    EXPECT_THAT(summary["warnings"], IsEmpty());
    expect_home_zone();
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
    write_zip(files / "6004539.zip", {{"6004539_HomeZone-wpts.gpx", waypoints}, {"6004539_HomeZone.gpx", caches}});
    const Json summary = import({(files / "6004539.zip").string()});
    EXPECT_EQ(summary["filesProcessed"], 2);
    EXPECT_THAT(summary["warnings"], IsEmpty());
    expect_home_zone();
}

TEST_F(RealFilesImportTest, CorrectedCoordinatesOfAGsakFileAreKept) {
    import({shared_testdata("cachebox3/gsak-correctedCoords.gpx").string()});
    EXPECT_EQ(quoted("caches", "has_corrected_coords"), "1");
    EXPECT_NE(quoted("caches", "orig_lat"), "NULL");
}

}  // namespace
}  // namespace sorvane::gpx::test
