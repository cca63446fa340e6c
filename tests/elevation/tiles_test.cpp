// Tile naming, the local lookup, reading tile files and interpolating points.
#include "tile_maker.h"

#include "elevation/sampling_ahead.h"
#include "elevation/tiles.h"
#include "testkit/testkit.h"
#include "util/json.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sorvane::elevation::test {
namespace {

namespace fs = std::filesystem;
using sorvane::testing::TempDir;

// The same table drives the interface's tileNameForPoint, so both namings agree.
TEST(TileNameTest, SharedTableOfPointsAndNames) {
    std::ifstream in(sorvane::testing::source_path("frontend/src/elevation/tileNameCases.json"));
    Json cases = Json::parse(in);
    // Guards against a table that parsed but is nearly empty, with which the loop would pass
    // without checking much.
    ASSERT_GT(cases.size(), 5u);
    for (const auto& c : cases) {
        auto key = tile_for_point(c["lat"].get<double>(), c["lon"].get<double>());
        EXPECT_EQ(tile_name(key), c["name"].get<std::string>()) << c.dump();
        // The folder is the latitude part of the tile name, its first three characters, so one
        // table column covers both functions.
        EXPECT_EQ(latitude_folder(key), c["name"].get<std::string>().substr(0, 3)) << c.dump();
    }
}

// Coordinates far beyond the integer range must end at the outermost tiles. 89 and 179 are the
// highest keys because a key names the south-west corner of its one-degree tile.
TEST(TileNameTest, KeysSaturateAndClamp) {
    EXPECT_EQ(tile_for_point(1e300, -1e300), (TileKey{89, -180}));
    EXPECT_EQ(tile_for_point(-1e300, 1e300), (TileKey{-90, 179}));
    EXPECT_EQ(tile_name(TileKey{-34, -59}), "S34W059");
}

// Walks one folder through its states in order: missing, plain tile only, plain tile beside a
// directory with the compressed name, then both files. Each lookup depends on what the steps
// before it left on disk.
TEST(LocalTileTest, CompressedFirstFoldersPassedOver) {
    TempDir dir;
    const TileKey key{48, 11};
    EXPECT_FALSE(find_local_tile(dir.path() / "dem_tiles", key));  // no folder: absent, and none made
    EXPECT_FALSE(fs::exists(dir.path() / "dem_tiles"));
    write_file(dir / "N48E011.hgt", "x");
    EXPECT_EQ(find_local_tile(dir.path(), key), dir / "N48E011.hgt");
    // A directory with the preferred name must not hide the usable plain file.
    fs::create_directory(dir / "N48E011.hgt.gz");
    EXPECT_EQ(find_local_tile(dir.path(), key), dir / "N48E011.hgt");
    fs::remove(dir / "N48E011.hgt.gz");
    write_file(dir / "N48E011.hgt.gz", "y");
    EXPECT_EQ(find_local_tile(dir.path(), key), dir / "N48E011.hgt.gz");
}

// The quick check goes by name, size and gzip framing. Plain tiles need the exact byte count, and
// compressed ones need a gzip header and a trailer stating a grid's size.
TEST(LocalTileTest, CheapSoundnessLook) {
    TempDir dir;
    const std::string srtm3 = plane_hgt(kSrtm3Side, {});
    const std::string gz = gzip_of(srtm3);
    std::string wrong_trailer = gz;
    // The last byte of a gzip stream is the top byte of its stored length, so flipping bit 0 turns
    // 2884802 into 19662018. The packed data itself stays intact.
    wrong_trailer[wrong_trailer.size() - 1] ^= 0x01;
    struct Case {
        const char* name;
        std::string bytes;
        bool sound;
    } cases[] = {
        {"N48E011.hgt", srtm3, true},
        {"N48E011.hgt", srtm3.substr(1), false},
        {"N48E011.hgt", gz, false},
        {"N48E011.hgt.gz", gz, true},
        {"N48E011.hgt.gz", wrong_trailer, false},
        {"N48E011.hgt.gz", srtm3, false},
        {"N48E011.hgt.gz", "\x1f\x8b", false},
    };
    for (const auto& c : cases) {
        write_file(dir / c.name, c.bytes);
        EXPECT_EQ(local_tile_looks_sound(dir / c.name), c.sound) << c.name << " " << c.bytes.size();
        // Removed so that the next row starts from an empty folder, as several rows share a name.
        fs::remove(dir / c.name);
    }
}

// Both helpers write a tile, read it through sample_elevations and remove it again, so one test
// can reuse a name with different bytes. sample expects a readable tile, error_of a broken one.
class SamplingTest : public ::testing::Test {
protected:
    // One point's value in a tile written under `name` (nullopt: failed).
    std::optional<double> sample(const std::string& name, const std::string& bytes, TileKey key, double lat, double lon) {
        write_file(dir / name, bytes);
        Sampled s = sample_elevations(dir / name, key, {TilePoint{"GC1", lat, lon}});
        fs::remove(dir / name);
        EXPECT_FALSE(s.tile_broken) << s.error;
        // A readable tile without a usable height is not broken: the point is counted in failed
        // and gets no entry in values.
        if (s.values.empty()) {
            EXPECT_EQ(s.failed, 1u);
            return std::nullopt;
        }
        return s.values[0].second;
    }
    std::string error_of(const std::string& name, const std::string& bytes) {
        write_file(dir / name, bytes);
        Sampled s = sample_elevations(dir / name, {48, 11}, {TilePoint{"GC1", 48.5, 11.5}});
        // A broken tile must report the fault for the whole file and give no partial values, even
        // though a point was asked for.
        EXPECT_TRUE(s.tile_broken);
        EXPECT_TRUE(s.values.empty());
        EXPECT_TRUE(fs::exists(dir / name)) << "reading never removes a tile";
        fs::remove(dir / name);
        return s.error;
    }
    TempDir dir;
};

// Runs the same points through both grid sizes, plain and packed, and through an upper-case file
// name, which must be unpacked just the same.
TEST_F(SamplingTest, PlaneIsReproducedInEveryKindOfFile) {
    const Plane plane{1, 2, 100};
    const TileKey key{48, 11};
    const std::string srtm3 = plane_hgt(kSrtm3Side, plane);
    // The flatter plane keeps SRTM1 inside the accepted heights: its far corner is 3600 + 3600 +
    // 50 = 7250, while the SRTM3 plane would reach 10900 there and samples above 9000 are ignored.
    const std::string srtm1 = plane_hgt(kSrtm1Side, Plane{1, 1, 50});
    const std::pair<double, double> points[] = {{48.137, 11.575}, {48.5, 11.5}, {48.0001, 11.9999}, {48.77777, 11.123456}};
    for (const auto& [lat, lon] : points) {
        const double want3 = plane_height(kSrtm3Side, plane, key, lat, lon);
        const double want1 = plane_height(kSrtm1Side, Plane{1, 1, 50}, key, lat, lon);
        // Both sides are rounded to tenths, so a tolerance of 0.051 lets float noise pass but not
        // a neighbouring tenth.
        EXPECT_NEAR(*sample("N48E011.hgt", srtm3, key, lat, lon), want3, 0.051) << lat << "," << lon;
        EXPECT_NEAR(*sample("N48E011.hgt.gz", gzip_of(srtm3), key, lat, lon), want3, 0.051);
        EXPECT_NEAR(*sample("N48E011.HGT.GZ", gzip_of(srtm3), key, lat, lon), want3, 0.051);
        EXPECT_NEAR(*sample("N48E011.hgt", srtm1, key, lat, lon), want1, 0.051);
        EXPECT_NEAR(*sample("N48E011.hgt.gz", gzip_of(srtm1), key, lat, lon), want1, 0.051);
    }
}

TEST_F(SamplingTest, EdgesVoidsRangeAndRounding) {
    const size_t n = kSrtm3Side;
    const TileKey key{48, 11};
    const double step = 1.0 / static_cast<double>(n - 1);
    // A point a quarter of a cell right of and below sample (10, 10): weights
    // 9/16 (10,10), 3/16 (10,11), 3/16 (11,10), 1/16 (11,11).
    const double lat = 49 - (10 + 0.25) * step, lon = 11 + (10 + 0.25) * step;
    using Placed = std::map<std::pair<size_t, size_t>, int16_t>;
    // Each row places a few samples by hand and names the height they must give. Rows with a zero
    // plane make the placed samples the only contribution. With (10,10) void, the other weights 3,
    // 3 and 1 are divided by their sum 7: 1200 / 7 = 171.43, expected as 171.4. With two samples
    // ignored the divisor is 4: 900 / 4 = 225.
    struct Case {
        const char* label;
        TileKey key;
        double lat, lon;
        Placed placed;
        Plane plane;
        std::optional<double> want;
    } cases[] = {
        {"south-west corner takes (n-1, 0) alone", key, 48, 11, {{{n - 1, 0}, 777}}, {1, 2, 100}, 777},
        {"(90, 180) takes (0, n-1) of N89E179 alone", {89, 179}, 90, 180, {{{0, n - 1}, 4321}}, {1, 2, 100}, 4321},
        {"outside the tile takes the nearest edge", key, 47.5, 10.5, {{{n - 1, 0}, 12}}, {1, 2, 100}, 12},
        {"one void: mean of the other three", key, lat, lon, {{{10, 10}, kVoid}, {{10, 11}, 100}, {{11, 10}, 200}, {{11, 11}, 300}},
         {0, 0, 0}, (100 * 3.0 + 200 * 3.0 + 300 * 1.0) / 7.0},
        {"four voids fail", key, lat, lon, {{{10, 10}, kVoid}, {{10, 11}, kVoid}, {{11, 10}, kVoid}, {{11, 11}, kVoid}},
         {0, 0, 0}, std::nullopt},
        {"9001 and -501 are ignored like voids", key, lat, lon,
         {{{10, 10}, 9001}, {{10, 11}, -501}, {{11, 10}, 200}, {{11, 11}, 300}}, {0, 0, 0}, (200 * 3.0 + 300) / 4.0},
        {"9000 and -500 count", key, lat, lon, {{{10, 10}, 9000}, {{10, 11}, -500}, {{11, 10}, 10}, {{11, 11}, 0}},
         {0, 0, 0}, (9000 * 9.0 - 500 * 3.0 + 10 * 3.0) / 16.0},
    };
    for (const auto& c : cases) {
        // The neutral file name works because the key passed along, not the name, places the grid
        // on the map.
        auto got = sample("T.hgt", plane_hgt(n, c.plane, c.placed), c.key, c.lat, c.lon);
        if (!c.want) {
            EXPECT_FALSE(got) << c.label;
            continue;
        }
        ASSERT_TRUE(got) << c.label;
        EXPECT_NEAR(*got, std::round(*c.want * 10) / 10, 1e-9) << c.label;
    }
    // Means that end exactly in 5 hundredths go away from zero.
    EXPECT_EQ(round_tenth(523.25), 523.3);
    EXPECT_EQ(round_tenth(-12.25), -12.3);
}

// Each row damages a tile differently and checks the start of the message. A stream that unpacks
// cleanly to the wrong length gets the size message, any failure while unpacking gets the other
// one.
TEST_F(SamplingTest, BrokenFilesAnswerTheirTexts) {
    const std::string srtm3 = plane_hgt(kSrtm3Side, {});
    const std::string gz = gzip_of(srtm3);
    const std::string q = "\"" + (dir / "N48E011.hgt.gz").string() + "\"";
    std::string bad_crc = gz;
    // The eight trailer bytes are the CRC and then the length, so the sixth from the end lies in
    // the CRC. The length stays right and only the checksum can give the damage away.
    bad_crc[bad_crc.size() - 6] ^= 0x55;
    struct Case {
        const char* name;
        std::string bytes;
        std::string text_start;
    } cases[] = {
        {"N48E011.hgt", gz, "Unbekannte HGT-Dateigröße: " + std::to_string(gz.size()) + " Bytes (erwartet SRTM3 oder SRTM1)"},
        {"N48E011.hgt", srtm3.substr(1), "Unbekannte HGT-Dateigröße: 2884801 Bytes (erwartet SRTM3 oder SRTM1)"},
        {"N48E011.hgt.gz", srtm3, "Kachel " + q + " konnte nicht entpackt werden: "},
        {"N48E011.hgt.gz", gz.substr(0, gz.size() / 2), "Kachel " + q + " konnte nicht entpackt werden: "},
        {"N48E011.hgt.gz", bad_crc, "Kachel " + q + " konnte nicht entpackt werden: "},
        {"N48E011.hgt.gz", gzip_of(srtm3 + "xy"), "Unbekannte HGT-Dateigröße: 2884804 Bytes"},
    };
    for (const auto& c : cases) {
        std::string error = error_of(c.name, c.bytes);
        // Only the start is compared, since the rest of an unpacking message is not fixed by the
        // table.
        EXPECT_EQ(error.substr(0, c.text_start.size()), c.text_start) << c.name << ": " << error;
    }
}

// The largest grid has 3601 × 3601 × 2 = 25934402 bytes. The message must name one more than that
// and not the full 67108864, which shows that unpacking stopped there.
TEST_F(SamplingTest, InflatingStopsAtOneByteMoreThanTheLargestGrid) {
    std::string zeros(64ull << 20, '\0');  // 64 MiB of zeros, a few dozen KiB packed
    EXPECT_EQ(error_of("N48E011.hgt.gz", gzip_of(zeros)),
              "Unbekannte HGT-Dateigröße: 25934403 Bytes (erwartet SRTM3 oder SRTM1)");
}

// Tiles read ahead on their own threads come back in the given order, each with
// its own values; a tile without a sound local file comes back without a path.
TEST(SamplingAheadTest, ResultsInOrderWhateverTheDepth) {
    TempDir dir;
    const Plane plane{1, 2, 100};
    std::vector<TileKey> keys{{48, 11}, {48, 12}, {49, 11}, {50, 11}, {51, 13}};
    std::map<TileKey, std::vector<TilePoint>> points;
    for (const auto& k : keys) {
        // The tile at latitude 50 is left out on purpose, in the middle of the list, to show that
        // a gap neither shifts nor stops the results after it.
        if (k.lat != 50) write_file(dir.path() / (tile_name(k) + ".hgt.gz"), gzip_of(plane_hgt(kSrtm3Side, plane)));
        points[k] = {TilePoint{"GC" + tile_name(k), k.lat + 0.25, k.lon + 0.75}, TilePoint{"GCX" + tile_name(k), k.lat + 0.5, k.lon + 0.5}};
    }
    // Depths run from one tile at a time to more than the five jobs there are.
    for (size_t depth : {1u, 2u, 3u, 8u}) {
        std::vector<SamplingAhead::Job> jobs;
        // Jobs hold pointers into the map, whose elements keep their addresses, so points has to
        // outlive each SamplingAhead.
        for (const auto& k : keys) jobs.push_back({k, &points[k]});
        SamplingAhead ahead(dir.path(), std::move(jobs), depth);
        std::vector<TileKey> seen;
        while (!ahead.done()) {
            auto t = ahead.next();
            seen.push_back(t.key);
            if (t.key.lat == 50) {
                EXPECT_FALSE(t.local);
                EXPECT_TRUE(t.sampled.values.empty());
                continue;
            }
            ASSERT_TRUE(t.local) << tile_name(t.key);
            ASSERT_EQ(t.sampled.values.size(), 2u) << depth;
            EXPECT_EQ(t.sampled.values[0].first, "GC" + tile_name(t.key));
            // A quarter up and three quarters across is row 900, column 900: 900 + 1800 + 100 =
            // 2800.
            EXPECT_NEAR(t.sampled.values[0].second, plane_height(kSrtm3Side, plane, t.key, t.key.lat + 0.25, t.key.lon + 0.75), 0.051);
        }
        EXPECT_EQ(seen, keys) << "depth " << depth;
    }
    // Left early: destroying it waits for the tiles in flight.
    std::vector<SamplingAhead::Job> jobs;
    for (const auto& k : keys) jobs.push_back({k, &points[k]});
    SamplingAhead ahead(dir.path(), std::move(jobs), 3);
    // One result is taken and four are left, so the destructor runs with work outstanding.
    EXPECT_EQ(ahead.next().key, keys[0]);
}

}  // namespace
}  // namespace sorvane::elevation::test
