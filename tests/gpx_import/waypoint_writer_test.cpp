// Additional waypoints: keyed on their code, parents in upper case, markers of
// corrected coordinates, and codes that belong to another cache.
#include "db/caches/upsert/cache_upsert.h"
#include "import_fixture.h"

#include <gmock/gmock.h>

namespace sorvane::gpx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The prefix is the first two characters of the code: "PK1ABC" gives "PK" and "S11ABC" gives "S1".
GpxWaypoint waypoint(const std::string& code, const std::string& parent, const std::string& name = "Parking") {
    GpxWaypoint w;
    w.code = code;
    w.parent_gc_code = parent;
    w.prefix = code.substr(0, 2);
    w.name = name;
    w.waypoint_type = "Parking Area";
    w.lat = 50.1;
    w.lon = 8.1;
    return w;
}

class WaypointWriterTest : public ImportTest {
protected:
    WaypointWriteResult write(const std::vector<GpxWaypoint>& waypoints) {
        // Calls the writer directly, with no GPX file in between. The temporary from lock() lives
        // until the end of the full expression, so it is held for the whole write.
        return write_imported_waypoints(t.app().state().lock()->connection.get(), waypoints);
    }
    void add_cache(const std::string& code) {
        exec("INSERT INTO caches (gc_code, name, lat, lon) VALUES ('" + code + "', 'c', 50, 8)");
    }
};

TEST_F(WaypointWriterTest, NewAndStoredWaypointsAreCountedAndParentsStoredInUpperCase) {
    WaypointWriteResult first = write({waypoint("PK1ABC", "gc1abc")});
    EXPECT_EQ(first.imported, 1u);
    GpxWaypoint moved = waypoint("PK1ABC", "GC1ABC");
    moved.comment = "note";
    // The stored parent came in as "gc1abc" and now arrives as "GC1ABC". Both mean the same cache,
    // so PK1ABC is updated instead of being refused as another cache's waypoint, and S11ABC is
    // new.
    WaypointWriteResult second = write({moved, waypoint("S11ABC", "GC1ABC")});
    EXPECT_EQ(second.updated, 1u);
    EXPECT_EQ(second.imported, 1u);
    EXPECT_THAT(second.warnings, IsEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM waypoints WHERE parent_gc_code = 'GC1ABC'"), 2);
    EXPECT_EQ(quoted("waypoints WHERE code = 'PK1ABC'", "comment"), "'note'");
}

TEST_F(WaypointWriterTest, AWaypointOfAnotherCacheStaysThereWithAWarning) {
    write({waypoint("PK1ABC", "GC1ABC", "first")});
    const WaypointWriteResult result = write({waypoint("PK1ABC", "GC2XYZ", "second")});
    EXPECT_THAT(result.warnings,
                ElementsAre("Wegpunkt 'PK1ABC' gehört zu Cache 'GC1ABC' und wurde für 'GC2XYZ' nicht übernommen."));
    // A refused waypoint counts neither as imported nor as updated; the warning is its only trace.
    EXPECT_EQ(result.imported + result.updated, 0u);
    EXPECT_EQ(quoted("waypoints", "parent_gc_code || ':' || name"), "'GC1ABC:first'");
}

// A comment can mark the parent as well as a name. "Corrected Coordinates" counts inside a longer
// text, whereas "Original Coordinates" no longer counts once "nearby" follows it.
TEST_F(WaypointWriterTest, AMarkerSetsTheCorrectedFlagOfItsParent) {
    const struct {
        const char* name;
        const char* comment;
        bool marks;
    } cases[] = {
        {"Parking", "see Corrected Coordinates", true},
        {"Final (Corrected Coordinates)", "", true},
        {"Korrigierte Koordinaten", "", true},
        {"Original Coordinates", "", true},
        {"Original Coordinates nearby", "", false},
        {"Parking", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts every case with a fresh parent, because a flag set by an earlier case would make
        // the unmarked ones at the end fail.
        exec("DELETE FROM caches; DELETE FROM waypoints;");
        add_cache("GC1ABC");
        GpxWaypoint w = waypoint("FN1ABC", "GC1ABC", c.name);
        // An empty text in the table leaves the comment as waypoint() made it.
        if (*c.comment) w.comment = c.comment;
        write({w});
        EXPECT_EQ(cache_column("GC1ABC", "has_corrected_coords"), c.marks ? "1" : "0");
    }
}

TEST_F(WaypointWriterTest, AMarkerFindsItsParentOnlyByTheExactCode) {
    // Inserted in mixed case, which the upper-case parent code "GC1ABC" does not match. The marker
    // therefore finds no cache and the flag stays 0.
    exec("INSERT INTO caches (gc_code, name, lat, lon) VALUES ('Gc1Abc', 'c', 50, 8)");
    write({waypoint("FN1ABC", "GC1ABC", "Corrected Coordinates")});
    EXPECT_EQ(cache_column("Gc1Abc", "has_corrected_coords"), "0");
}

}  // namespace
}  // namespace sorvane::gpx::test
