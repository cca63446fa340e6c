// The elevation run through the dispatch: selection, counts, events, the
// cancel in each phase, a collection switch and broken local tiles.
#include "elevation_fixture.h"

#include "elevation/fetch_run.h"

#include <chrono>
#include <thread>

namespace sorvane::elevation::test {
namespace {

namespace fs = std::filesystem;

// Runs the command against local tiles or the fake server and compares whole result objects and
// event lists.
class FetchRunTest : public ElevationTest {
protected:
    // The same bytes serve under any tile name, so a height depends only on the position within
    // the tile.
    void put_tile(const std::string& name) { write_file(tiles() / (name + ".hgt.gz"), gz3); }
    Json result(const Json& codes, bool overwrite = false, bool auto_download = true) {
        auto r = fetch(codes, overwrite, auto_download);
        // A failed call is reported here but does not stop the test, so the caller's comparison
        // fails as well.
        EXPECT_TRUE(r.ok) << r.error;
        return r.value;
    }
};

// Builds the complete result object, so a test also fails when a key is added, dropped or renamed.
// The arguments are positional and follow the order of the keys below.
Json counts(uint64_t requested, uint64_t queried, uint64_t updated, uint64_t existing, uint64_t invalid,
            uint64_t missing_tiles, uint64_t downloaded, uint64_t failed, bool cancelled) {
    Json r = Json::object();
    r["totalRequested"] = requested;
    r["queried"] = queried;
    r["updated"] = updated;
    r["skippedExisting"] = existing;
    r["skippedInvalid"] = invalid;
    r["missingTiles"] = missing_tiles;
    r["downloadedTiles"] = downloaded;
    r["failed"] = failed;
    r["cancelled"] = cancelled;
    return r;
}

Json event(const char* stage, std::optional<std::string> tile, uint64_t processed, uint64_t total, uint64_t updated,
           uint64_t failed) {
    Json e = Json::object();
    e["stage"] = stage;
    // The key is present even without a tile, holding null, because events are compared as whole
    // objects.
    e["tileName"] = tile ? Json(*tile) : Json(nullptr);
    e["processed"] = processed;
    e["total"] = total;
    e["updated"] = updated;
    e["failed"] = failed;
    return e;
}

// Each row shows which counter a code ends up in. Two spellings of one code count as two requested
// but one queried, and an unknown code raises totalRequested alone. The rows share the database,
// so their order matters: GCHAS must still hold 0 when the row without overwrite runs.
TEST_F(FetchRunTest, SelectionAndCounts) {
    put_tile("N48E011");
    put_tile("N00E000");
    add_cache("GC12345", 48.5, 11.5);
    // Both coordinates are a hair off zero yet count as invalid, so the check around 0/0 has a
    // tolerance. GCEQ, with only its latitude at zero, is valid.
    add_cache("GCBAD", 0.0000005, -0.0000005);
    add_cache("GCEQ", 0.0, 0.5);
    add_cache("GCHAS", 48.2, 11.2, 0.0);
    // Latitude 91 is out of range. The stored 5.0 does not move the cache to skippedExisting, so
    // validity is decided first.
    add_cache("GCNAN", 91, 11, 5.0);
    struct Case {
        const char* label;
        Json codes;
        bool overwrite;
        Json want;
    } cases[] = {
        {"no codes", Json::array(), false, counts(0, 0, 0, 0, 0, 0, 0, 0, false)},
        {"one code twice, differing case", {"gc12345", "GC12345"}, false, counts(2, 1, 1, 0, 0, 0, 0, 0, false)},
        {"an unknown code", {"GCNONE"}, false, counts(1, 0, 0, 0, 0, 0, 0, 0, false)},
        {"invalid coordinates, even with an elevation", {"GCBAD", "gcnan"}, false, counts(2, 0, 0, 0, 2, 0, 0, 0, false)},
        {"on the equator is valid", {"GCEQ"}, false, counts(1, 1, 1, 0, 0, 0, 0, 0, false)},
        {"elevation 0 is kept", {"GCHAS"}, false, counts(1, 0, 0, 1, 0, 0, 0, 0, false)},
        {"elevation 0 recomputed with overwrite", {"GCHAS"}, true, counts(1, 1, 1, 0, 0, 0, 0, 0, false)},
    };
    for (const auto& c : cases) {
        t.host().clear_events();
        EXPECT_EQ(result(c.codes, c.overwrite), c.want) << c.label;
    }
    // The tolerance of 0.051 admits a value rounded to one decimal, which can be off by 0.05.
    EXPECT_NEAR(*elevation_of("GCHAS"), plane_height(kSrtm3Side, plane, {48, 11}, 48.2, 11.2), 0.051);
    EXPECT_EQ(*elevation_of("GCNAN"), 5.0);
    EXPECT_TRUE(server.requests().empty());
}

// SQLite keeps text that is no number, and a blob, as they are even in a numeric column, so such
// values can reach the selection. The run must fail with the column's index and name instead of
// treating the cache as one without coordinates or elevation.
TEST_F(FetchRunTest, AStoredValueOfTheWrongKindEndsTheSelectionNamingItsColumn) {
    const struct {
        const char* update;
        const char* error;
    } cases[] = {
        {"UPDATE caches SET lat = 'Norden'", "Ungültiger Spaltentyp Text in Spalte 1 (lat)"},
        {"UPDATE caches SET elevation = x'00'", "Ungültiger Spaltentyp Blob in Spalte 3 (elevation)"},
    };
    for (const auto& c : cases) {
        add_cache("GCKIND", 48.5, 11.5);
        {
            // The inner scope gives the state lock back before the fetch, which needs the same
            // connection.
            auto state = t.app().state().lock();
            state->connection->exec(c.update);
        }
        const auto r = fetch({"GCKIND"});
        EXPECT_FALSE(r.ok) << c.update;
        EXPECT_EQ(r.error, c.error);
        auto state = t.app().state().lock();
        // Empties the table so that the next pass can insert GCKIND again without the broken
        // value.
        state->connection->exec("DELETE FROM caches");
    }
}

// With no codes the run still succeeds and reports 0 of 0 once. An application without an open
// collection refuses even this empty request, so that check does not depend on there being work to
// do.
TEST_F(FetchRunTest, EmptyRequestSendsOneEventAndNeedsACollection) {
    EXPECT_EQ(result(Json::array()), counts(0, 0, 0, 0, 0, 0, 0, 0, false));
    EXPECT_EQ(progress(), std::vector<Json>{event("calculating", std::nullopt, 0, 0, 0, 0)});
    sorvane::testing::TestApp fresh;
    EXPECT_EQ(fresh.err("fetch_elevations", {{"request", {{"gcCodes", Json::array()}}}}), "Keine aktive Datenbank geöffnet.");
}

// A missing gcCodes, a string in place of the list and a number in place of a boolean are all
// refused while the arguments are read; nothing is converted.
TEST_F(FetchRunTest, RequestIsReadStrictly) {
    const std::string reader = "invalid args `request` for command `fetch_elevations`: ";
    EXPECT_EQ(t.err("fetch_elevations", {{"request", Json::object()}}).substr(0, reader.size()), reader);
    EXPECT_NE(t.err("fetch_elevations", {{"request", {{"gcCodes", "GC1"}}}}).find(reader), std::string::npos);
    EXPECT_NE(t.err("fetch_elevations", {{"request", {{"gcCodes", Json::array()}, {"overwrite", 1}}}}).find(reader),
              std::string::npos);
}

TEST_F(FetchRunTest, FailedPointKeepsItsOldValue) {
    // Voids around the cache at the tile's south-west corner.
    write_file(tiles() / "N48E011.hgt", plane_hgt(kSrtm3Side, plane, {{{kSrtm3Side - 1, 0}, kVoid}}));
    add_cache("GCVOID", 48, 11, 321.0);
    add_cache("GCOK", 48.5, 11.5, 1.0);
    // Both points are queried, one is updated and one fails; the failure neither ends the run nor
    // clears the 321.0 already stored.
    EXPECT_EQ(result({"GCVOID", "GCOK"}, true), counts(2, 2, 1, 0, 0, 0, 0, 1, false));
    EXPECT_EQ(*elevation_of("GCVOID"), 321.0);
    EXPECT_NE(*elevation_of("GCOK"), 1.0);
}

TEST_F(FetchRunTest, WithoutDownloadsAMissingTileCountsAndNothingIsAsked) {
    add_cache("GC1", 48.5, 11.5);
    write_file(tiles() / "N49E011.hgt", std::string(1000, 'x'));  // a broken local tile
    add_cache("GC2", 49.5, 11.5);
    // The absent N48E011 and the unusable N49E011 both count as missing tiles, and each cache that
    // needed one counts as failed.
    EXPECT_EQ(result({"GC1", "GC2"}, false, false), counts(2, 2, 0, 0, 0, 2, 0, 2, false));
    for (const auto& e : progress()) EXPECT_EQ(e["stage"], "calculating");
    EXPECT_TRUE(server.requests().empty());
}

// While nothing has been written, a transfer error becomes the error of the whole run, worded for
// the first tile. Once GC3 can be computed from a local tile, the same two failures only show up
// as two missing tiles and two failed points.
TEST_F(FetchRunTest, TransferErrorsFailTheRunUnlessSomethingWasWritten) {
    set_sources(unreachable_origin(), unreachable_origin());
    add_cache("GC1", 48.5, 11.5);
    add_cache("GC2", 49.5, 11.5);
    const std::string text = fetch({"GC1", "GC2"}).error;
    const std::string start = "Download-Fehler für Kachel N48E011: Keine Verbindung zum Server";
    EXPECT_EQ(text.substr(0, start.size()), start);
    put_tile("N50E011");
    add_cache("GC3", 50.5, 11.5);
    EXPECT_EQ(result({"GC1", "GC2", "GC3"}), counts(3, 3, 1, 0, 0, 2, 0, 2, false));
}

// A downloading event comes before its transfer and counts tiles, here 0 of 1, since N48E011 is
// already local. A calculating event with a tile name comes after that tile's caches and counts
// caches, so the totals change from 2 to 1 and back to 2.
TEST_F(FetchRunTest, EventsOfARunWithOneDownload) {
    put_tile("N48E011");
    server.on(tile_path(kPrimary, "N49E011"), ok_body(gz3));
    add_cache("GC1", 48.5, 11.5);
    add_cache("GC2", 49.5, 11.5);
    EXPECT_EQ(result({"GC1", "GC2"}), counts(2, 2, 2, 0, 0, 0, 1, 0, false));
    EXPECT_EQ(progress(), (std::vector<Json>{
                              event("calculating", std::nullopt, 0, 2, 0, 0),
                              event("downloading", "N49E011", 0, 1, 0, 0),
                              event("calculating", "N48E011", 1, 2, 1, 0),
                              event("calculating", "N49E011", 2, 2, 2, 0),
                          }));
}

// Each of these files must be rejected at lookup, before sampling, so that the run downloads the
// tile as if it were absent. The last one is a valid gzip, but its trailer gives a length of 5
// bytes, which fits no grid.
TEST_F(FetchRunTest, BrokenLocalTilesAreFetchedAgain) {
    struct Case {
        const char* label;
        std::string file;
        std::string bytes;
    } cases[] = {
        {"raw of a wrong size", "N48E011.hgt", std::string(1000, 'x')},
        {"gzip without magic", "N48E011.hgt.gz", std::string(5000, 'x')},
        {"gzip whose trailer names another size", "N48E011.hgt.gz", gzip_of("short")},
    };
    add_cache("GC1", 48.5, 11.5);
    server.on(tile_path(kPrimary, "N48E011"), ok_body(gz3));
    for (const auto& c : cases) {
        std::error_code ec;
        // Without this the good tile downloaded in the previous pass would be found and nothing
        // fetched.
        fs::remove_all(tiles(), ec);
        write_file(tiles() / c.file, c.bytes);
        // Overwrite is on because GC1 has an elevation after the first pass and would otherwise be
        // skipped.
        EXPECT_EQ(result({"GC1"}, true), counts(1, 1, 1, 0, 0, 0, 1, 0, false)) << c.label;
        EXPECT_EQ(read_file(tiles() / "N48E011.hgt.gz"), gz3) << c.label;
    }
}

TEST_F(FetchRunTest, TileFoundCorruptWhileSampledIsRemoved) {
    // Magic and trailer look right, the inside does not.
    std::string fake = gz3;
    // Leaves the gzip header and the trailer intact, so the lookup accepts the file and only
    // inflating it fails.
    for (size_t i = 20; i < 2000; ++i) fake[i] = static_cast<char>(i * 7);
    write_file(tiles() / "N48E011.hgt.gz", fake);
    add_cache("GC1", 48.5, 11.5);
    // missingTiles stays 0 because the tile was found; the point counts as failed. The file is
    // then deleted, so a later lookup does not find it again.
    EXPECT_EQ(result({"GC1"}, false, false), counts(1, 1, 0, 0, 0, 0, 0, 1, false));
    EXPECT_FALSE(fs::exists(tiles() / "N48E011.hgt.gz"));
}

// A cancel during a download counts that tile as missing but not the ones after it: stopping at
// N48E011 gives 1, not 2. Points are queried only in the calculating phase, so both download cases
// report 0. A cancel on the last tile's event finds nothing left to stop, and the run reports
// cancelled as false.
TEST_F(FetchRunTest, CancelInEachPhase) {
    for (const char* tile : {"N48E011", "N49E011"}) server.on(tile_path(kPrimary, tile), ok_body(gz3));
    add_cache("GC1", 48.5, 11.5);
    add_cache("GC2", 49.5, 11.5);
    struct Case {
        const char* label;
        std::string stage;
        std::optional<std::string> tile;  // the event on which to cancel
        Json want;
    } cases[] = {
        {"before the first download", "downloading", "N48E011", counts(2, 0, 0, 0, 0, 1, 0, 0, true)},
        {"before the second download", "downloading", "N49E011", counts(2, 0, 0, 0, 0, 1, 1, 0, true)},
        {"after the first tile", "calculating", "N48E011", counts(2, 1, 1, 0, 0, 0, 2, 0, true)},
        {"after the last tile", "calculating", "N49E011", counts(2, 2, 2, 0, 0, 0, 2, 0, false)},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // Both tiles have to be downloaded again in every case, or the downloading events waited
        // for would not come.
        fs::remove_all(tiles(), ec);
        t.host().on_event = [&](const sorvane::testing::RecordedEvent& e) {
            if (e.payload["stage"] == c.stage && e.payload["tileName"] == Json(*c.tile)) t.ok("cancel_elevation_fetch");
        };
        EXPECT_EQ(result({"GC1", "GC2"}, true), c.want) << c.label;
        // The hook refers to this pass's case, so it must be gone before the pass ends.
        t.host().on_event = nullptr;
    }
}

// Creating a collection while the tile downloads makes another one active. The run must end with
// an error and write nothing, though the finished tile is kept, as tiles do not belong to a
// collection.
TEST_F(FetchRunTest, CollectionSwitchedDuringTheRunEndsIt) {
    server.on(tile_path(kPrimary, "N48E011"), ok_body(gz3));
    add_cache("GC1", 48.5, 11.5);
    t.host().on_event = [&](const sorvane::testing::RecordedEvent& e) {
        if (e.payload["stage"] == "downloading") t.ok("create_database", {{"name", "andere"}});
    };
    EXPECT_EQ(fetch({"GC1"}).error, kCollectionSwitched);
    t.host().on_event = nullptr;
    EXPECT_TRUE(fs::exists(tiles() / "N48E011.hgt.gz")) << "the stored tile stays";
    const std::string first = (t.data_dir() / "databases" / "hoehen.db").string();
    // elevation_of reads the active collection, where GC1 would be missing and the check would
    // pass without proving anything. The first collection has to be opened again.
    t.ok("open_database", {{"path", first}});
    EXPECT_FALSE(elevation_of("GC1"));
}

}  // namespace
}  // namespace sorvane::elevation::test
