// Region packs, the tile status and clearing the tile folder.
#include "elevation_fixture.h"
#include "elevation/elevation_state.h"

#include "elevation/regions.h"

#include <fmt/format.h>

#include <algorithm>

namespace sorvane::elevation::test {
namespace {

namespace fs = std::filesystem;

// Pins the tile set of each region by size, first and last tile and a few members. The estimates
// all fit 0.4 MB per tile taken to a whole number: 74 tiles give 29.6, so 30, and 24 give 9.6, so
// 10.
TEST(RegionSetTest, SizesEstimatesAndMembers) {
    struct Case {
        const char* id;
        size_t tiles;
        uint64_t est_mb;
        const char* first;
        const char* last;
        std::vector<const char*> members;
    } cases[] = {
        {"de", 74, 30, "N47E006", "N54E013", {"N50E005", "N48E015"}},
        {"dach", 97, 39, "N45E005", "N54E013", {"N47E017", "N46E016"}},
        {"benelux", 24, 10, "N49E003", "N53E007", {"N50E002", "N53E007"}},
        {"alps", 50, 20, "N44E005", "N48E016", {"N44E005", "N48E016"}},
    };
    for (const auto& c : cases) {
        auto tiles = region_tiles(c.id);
        ASSERT_TRUE(tiles) << c.id;
        EXPECT_EQ(tiles->size(), c.tiles) << c.id;
        EXPECT_EQ(region_est_mb(tiles->size()), c.est_mb) << c.id;
        // std::includes below needs sorted input, and the order of the keys is also the order in
        // which a region is downloaded.
        EXPECT_TRUE(std::is_sorted(tiles->begin(), tiles->end()));
        std::vector<std::string> names;
        for (auto k : *tiles) names.push_back(tile_name(k));
        EXPECT_EQ(names.front(), c.first) << c.id;
        EXPECT_EQ(names.back(), c.last) << c.id;
        for (const char* m : c.members) EXPECT_NE(std::find(names.begin(), names.end(), m), names.end()) << m;
    }
    auto de = *region_tiles("de"), dach = *region_tiles("dach");
    // Every tile of de is also in dach, so one cached tile can count for several regions.
    EXPECT_TRUE(std::includes(dach.begin(), dach.end(), de.begin(), de.end()));
    // Ids match exactly; case and surrounding blanks are not forgiven.
    for (const char* id : {"DE", " de", "de ", "", "europe"}) EXPECT_FALSE(region_tiles(id)) << id;
    // The estimate never drops below 1, even for no tiles at all.
    EXPECT_EQ(region_est_mb(1), 1u);
    EXPECT_EQ(region_est_mb(0), 1u);
}

class RegionDownloadTest : public ElevationTest {
protected:
    // Kept in key order, so tests can address tiles by index and predict which one is asked for
    // first.
    std::vector<TileKey> benelux = *region_tiles("benelux");
};

// The cancel flag is set beforehand, so the test can tell that a refused id returns before
// anything is reset. No event may be sent either.
TEST_F(RegionDownloadTest, UnknownIdTouchesNothing) {
    t.ok("cancel_elevation_fetch");
    for (const char* id : {"DE", " de"}) EXPECT_EQ(t.err("download_dem_region", {{"regionId", id}}), fmt::format("Unbekannte DEM-Region '{}'.", id));
    EXPECT_TRUE(t.app().subsystem<ElevationFetchState>().cancel.load()) << "the cancel flag is not touched";
    EXPECT_TRUE(progress().empty());
}

// A full region still sends its opening event, so a listener hears from the run even when there is
// nothing to load.
TEST_F(RegionDownloadTest, AllCachedSendsOneEventAndAsksNobody) {
    for (auto k : benelux) write_file(tiles() / (tile_name(k) + ".hgt.gz"), gz3);
    Json r = t.ok("download_dem_region", {{"regionId", "benelux"}});
    EXPECT_EQ(r, Json::parse(R"({"regionId":"benelux","totalTiles":24,"alreadyCached":24,"downloaded":0,"failed":0,"cancelled":false})"));
    EXPECT_EQ(progress().size(), 1u);
    EXPECT_TRUE(server.requests().empty());
}

// The 24 tiles split into 4 + 5 + 5 + 10. The ten that no source has appear in neither downloaded
// nor failed, so the counts of the result add up to 14 only.
TEST_F(RegionDownloadTest, StoredFailedAndNotAvailableAreCountedApart) {
    // 4 cached, 5 stored, 5 failing at the bucket, the other 10 nowhere.
    for (size_t i = 0; i < 4; ++i) write_file(tiles() / (tile_name(benelux[i]) + ".hgt.gz"), gz3);
    for (size_t i = 4; i < 9; ++i) server.on(tile_path(kPrimary, tile_name(benelux[i])), ok_body(gz3));
    for (size_t i = 9; i < 14; ++i) server.on(tile_path(kBucket, tile_name(benelux[i])), status_only(500));
    Json r = t.ok("download_dem_region", {{"regionId", "benelux"}});
    EXPECT_EQ(r, Json::parse(R"({"regionId":"benelux","totalTiles":24,"alreadyCached":4,"downloaded":5,"failed":5,"cancelled":false})"));
    auto events = progress();
    // One opening event, one for each of the 20 tiles not cached, and one closing event.
    ASSERT_EQ(events.size(), 1u + 20u + 1u);
    EXPECT_EQ(events.front()["processed"], 4);
    // The first four tiles are cached, so the downloads begin at index 4.
    EXPECT_EQ(events[1]["tileName"], tile_name(benelux[4]));
    // The closing event leaves out the ten unavailable tiles and therefore ends at 14, not 24.
    EXPECT_EQ(events.back()["processed"], 4 + 5 + 5);
    EXPECT_EQ(events.back()["tileName"], nullptr);
}

// If no tile is stored and some fail, the command fails with the text of the first tile. A
// cancelled run answers a result instead, even with nothing downloaded.
TEST_F(RegionDownloadTest, AllFailingIsAnErrorUnlessCancelled) {
    for (auto k : benelux) server.on(tile_path(kBucket, tile_name(k)), status_only(500));
    EXPECT_EQ(t.err("download_dem_region", {{"regionId", "benelux"}}),
              "Kachel " + tile_name(benelux[0]) + " konnte nicht geladen werden (HTTP 500)");
    t.host().on_event = [&](const sorvane::testing::RecordedEvent& e) {
        // The opening event has no tile name, so the cancel arrives before the first transfer and
        // failed stays 0.
        if (e.payload["tileName"].is_null()) t.ok("cancel_elevation_fetch");
    };
    Json r = t.ok("download_dem_region", {{"regionId", "benelux"}});
    t.host().on_event = nullptr;
    EXPECT_EQ(r["cancelled"], true);
    EXPECT_EQ(r["downloaded"], 0);
    EXPECT_EQ(r["failed"], 0);
}

class DemStatusTest : public ElevationTest {};

// A missing folder counts as an empty one: status and clearing both answer normally, and the
// needed tile is reported as missing.
TEST_F(DemStatusTest, MissingFolderAnswersZeros) {
    fs::remove_all(tiles());
    Json s = t.ok("get_dem_status", {{"neededTiles", {"N48E011"}}});
    EXPECT_EQ(s["tilesDir"], tiles().string());
    EXPECT_EQ(s["cachedTileCount"], 0);
    EXPECT_EQ(s["cachedSizeBytes"], 0);
    EXPECT_EQ(s["neededTilesTotal"], 1);
    EXPECT_EQ(s["neededTilesMissing"], 1);
    for (const auto& r : s["regions"]) EXPECT_EQ(r["cachedCount"], 0);
    EXPECT_EQ(t.ok("clear_dem_tiles"), 0);
    EXPECT_FALSE(fs::exists(tiles())) << "neither command makes the folder";
}

// Status counts distinct tiles by name, whatever their content; clearing goes by file ending. So
// x.hgt is deleted though it never counted as a tile.
TEST_F(DemStatusTest, CountsWhatTheLookupFindsAndClearingStaysInTheFolder) {
    sorvane::testing::TempDir outside;
    write_file(tiles() / "N48E011.hgt.gz", "abc");
    // A second file for the same tile in other letter case. The tile counts once, with the 3 bytes
    // of the .hgt.gz and not these 4.
    write_file(tiles() / "n48e011.HGT", "defg");
    write_file(tiles() / "N49E011.hgt.gz.tmp", "x");
    write_file(tiles() / "x.hgt", "y");
    write_file(tiles() / "readme.txt", "z");
    write_file(outside / "target.hgt", "12345");
    // A link to a file counts as a tile with the size of its target, 5 bytes.
    fs::create_symlink(outside / "target.hgt", tiles() / "N50E011.hgt");
    // A link without a target is neither counted nor deleted.
    fs::create_symlink(outside / "missing", tiles() / "N51E011.hgt.gz");
    // A directory named like a tile is no tile; clearing neither removes nor enters it.
    fs::create_directories(tiles() / "N52E011.hgt" / "inner");
    write_file(tiles() / "N52E011.hgt" / "inner" / "N53E011.hgt", "deep");

    Json s = t.ok("get_dem_status", {{"neededTiles", {" n48e011", "N48E011", "", "N52E011", "../N50E011"}}});
    EXPECT_EQ(s["cachedTileCount"], 2);   // N48E011 and the link N50E011
    EXPECT_EQ(s["cachedSizeBytes"], 3 + 5);
    EXPECT_EQ(s["neededTilesTotal"], 3);
    // Only N48E011 is cached. The directory does not satisfy N52E011, and a name with a path in it
    // does not reach the link N50E011.
    EXPECT_EQ(s["neededTilesCached"], 1);
    EXPECT_EQ(s["neededTilesMissing"], 2);
    Json regions = s["regions"];
    ASSERT_EQ(regions.size(), 4u);
    EXPECT_EQ(regions[0], Json::parse(R"({"id":"de","tileCount":74,"cachedCount":2,"estMb":30})"));
    EXPECT_EQ(regions[1]["cachedCount"], 2);
    EXPECT_EQ(regions[2]["id"], "benelux");
    EXPECT_EQ(regions[2]["cachedCount"], 0);
    // The alps set ends at N48E016, so of the two cached tiles only N48E011 belongs to it.
    EXPECT_EQ(regions[3]["cachedCount"], 1);

    EXPECT_EQ(t.ok("clear_dem_tiles"), 5);  // both N48E011 files, the .tmp, x.hgt, the link
    std::vector<std::string> left = tile_files();
    EXPECT_EQ(left, (std::vector<std::string>{"N51E011.hgt.gz", "N52E011.hgt", "readme.txt"}));
    EXPECT_EQ(read_file(outside / "target.hgt"), "12345") << "a link goes, its target stays";
    EXPECT_TRUE(fs::exists(tiles() / "N52E011.hgt" / "inner" / "N53E011.hgt"));
}

}  // namespace
}  // namespace sorvane::elevation::test
