// Downloading a tile through the run, against a fake server on 127.0.0.1:
// the fallback between the two sources, the checks of the received bytes, the
// limits, cancelling and the stored form.
#include "elevation_fixture.h"

#include "elevation/tile_download.h"
#include "util/gzip.h"

#include <chrono>
#include <thread>

namespace sorvane::elevation::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the tile folder must hold after a run: nothing, the received bytes unchanged, the same grid
// newly compressed, or an SRTM1 grid reduced to SRTM3.
enum class Stored { None, AsReceived, Recompressed, Thinned };

// One row of the source table. A row with Stored::None and no error text stands for a tile that is
// not available: the run succeeds and counts it as missing.
struct DownloadCase {
    const char* label;
    std::optional<FakeResponse> first;   // nullopt: unreachable
    std::optional<FakeResponse> second;  // nullopt: unreachable
    Stored stored;
    std::string error_start;             // empty: the run answers a result
};

class TileDownloadTest : public ElevationTest {
protected:
    void SetUp() override {
        // The base opens the collection that add_cache inserts into, so it has to run first.
        ElevationTest::SetUp();
        // This point lies in N48E011, the only tile these tests ask for.
        add_cache("GC1", 48.5, 11.5);
    }
};

TEST_F(TileDownloadTest, SourcesChecksAndStoredForm) {
    const std::string srtm1 = plane_hgt(kSrtm1Side, Plane{1, 1, 50});
    const std::string gz1 = gzip_of(srtm1);
    FakeResponse truncated = ok_body(gz3);
    // Announces 1000 bytes more than are sent, so the connection ends too early although the gzip
    // itself is complete.
    truncated.announced_length = gz3.size() + 1000;
    FakeResponse unended = ok_body(gz3);
    unended.chunked = true;
    unended.piece_size = 100000;
    // The final chunk is left out; the data is whole, but the transfer must still count as broken.
    unended.end_chunked = false;
    FakeResponse announced_huge = ok_body("x");
    // 40 MiB announced against a limit of 32 MiB. The body is a single byte, so the refusal has to
    // come from the announced length.
    announced_huge.announced_length = 40ull << 20;
    const std::string read_text = "Kachel N48E011 konnte nicht gelesen werden: ";
    // The last source asked decides the outcome: unreachable and then 404 means not available,
    // while 500 and then unreachable gives the connection error. A 200 with unusable content also
    // moves on to the bucket. For the 1 GiB bomb the message names 25934403 bytes, one more than
    // an SRTM1 grid of 3601 * 3601 * 2, so inflating stops there.
    const DownloadCase cases[] = {
        {"gzip SRTM3 stored byte for byte", ok_body(gz3), status_only(404), Stored::AsReceived, ""},
        {"raw SRTM3 stored compressed", ok_body(srtm3), status_only(404), Stored::Recompressed, ""},
        {"404, then SRTM1 from the bucket, thinned", status_only(404), ok_body(gz1), Stored::Thinned, ""},
        {"raw SRTM1 thinned", ok_body(srtm1), status_only(404), Stored::Thinned, ""},
        {"unreachable, then 404: not available", std::nullopt, status_only(404), Stored::None, ""},
        {"500, then unreachable: the bucket's text", status_only(500), std::nullopt, Stored::None,
         "Download-Fehler für Kachel N48E011: Keine Verbindung zum Server"},
        {"200 HTML, then the bucket", ok_body("<html><body>Hallo</body></html>"), ok_body(gz3), Stored::AsReceived, ""},
        {"bucket 503", status_only(404), status_only(503), Stored::None, "Kachel N48E011 konnte nicht geladen werden (HTTP 503)"},
        {"truncated body", status_only(404), truncated, Stored::None, read_text + "Verbindung vorzeitig beendet"},
        {"chunked body without its end", status_only(404), unended, Stored::None, read_text},
        {"wrong size", status_only(404), ok_body(std::string(1000, 'a')), Stored::None,
         "Unerwartete Größe für N48E011: 1000 Bytes"},
        {"empty body", status_only(404), ok_body(""), Stored::None, "Unerwartete Größe für N48E011: 0 Bytes"},
        {"a lone 1F", status_only(404), ok_body("\x1f"), Stored::None, "Unerwartete Größe für N48E011: 1 Bytes"},
        {"1F 8B garbage", status_only(404), ok_body("\x1f\x8b garbage, not deflate"), Stored::None,
         "Entpacken von N48E011 fehlgeschlagen: "},
        {"gzip cut short", status_only(404), ok_body(gz3.substr(0, gz3.size() - 9)), Stored::None,
         "Entpacken von N48E011 fehlgeschlagen: "},
        {"gzip bomb of 1 GiB zeros", status_only(404), ok_body(gzip_zeros(1ull << 30)), Stored::None,
         "Unerwartete Größe für N48E011: 25934403 Bytes"},
        {"announced over 32 MiB", status_only(404), announced_huge, Stored::None, read_text + "Antwort größer als 32 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new server for each row, so no answer registered by an earlier row remains.
        FakeHttpServer one;
        // Both sources may share one origin, as their base paths tell them apart.
        set_sources(c.first ? one.origin() : unreachable_origin(), c.second ? one.origin() : unreachable_origin());
        if (c.first) one.on(tile_path(kPrimary, "N48E011"), *c.first);
        if (c.second) one.on(tile_path(kBucket, "N48E011"), *c.second);
        std::error_code ec;
        fs::remove_all(tiles(), ec);
        // Overwrite is needed because GC1 keeps the elevation written by an earlier row.
        auto r = fetch({"GC1"}, true);
        if (!c.error_start.empty()) {
            ASSERT_FALSE(r.ok) << r.value.dump();
            EXPECT_EQ(r.error.substr(0, c.error_start.size()), c.error_start) << r.error;
        } else {
            ASSERT_TRUE(r.ok) << r.error;
        }
        const fs::path tile = tiles() / "N48E011.hgt.gz";
        if (c.stored == Stored::None) {
            EXPECT_TRUE(tile_files().empty()) << "nothing stored, no temporary file left";
            if (r.ok) {
                EXPECT_EQ(r.value["missingTiles"], 1);
            }
            continue;
        }
        EXPECT_EQ(tile_files(), std::vector<std::string>{"N48E011.hgt.gz"});
        const std::string bytes = read_file(tile);
        ASSERT_TRUE(gzip::has_magic(bytes));
        // Compressed bytes may differ for equal data, so all forms but AsReceived are compared
        // after inflating.
        const std::string inflated = gzip::inflate(bytes, kInflateCap).data;
        if (c.stored == Stored::AsReceived) {
            EXPECT_EQ(bytes, gz3);
        }
        if (c.stored == Stored::Recompressed) {
            EXPECT_EQ(inflated, srtm3);
        }
        if (c.stored == Stored::Thinned) {
            EXPECT_EQ(inflated, thin_srtm1(srtm1));
            // The first and last samples, two bytes each, survive thinning because 0 and 3600 are
            // both multiples of three.
            EXPECT_EQ(inflated.substr(0, 2), srtm1.substr(0, 2));
            EXPECT_EQ(inflated.substr(inflated.size() - 2), srtm1.substr(srtm1.size() - 2));
        }
        EXPECT_EQ(r.value["downloadedTiles"], 1);
        ASSERT_TRUE(elevation_of("GC1"));
        // The slopes are per sample, so steps three times as wide turn 1 and 1 into 3 and 3, while
        // the base height of 50 stays.
        const Plane thinned{3, 3, 50};  // every third sample of the SRTM1 plane
        const Plane& expected = c.stored == Stored::Thinned ? thinned : plane;
        EXPECT_NEAR(*elevation_of("GC1"), plane_height(kSrtm3Side, expected, {48, 11}, 48.5, 11.5), 0.051);
    }
}

// Sample (r, c) of the result must be (3r, 3c) of the source: (1, 2) reads (3, 6), and (1200,
// 1200) reads (3600, 3600). The 99 at (4, 4) would show up at (1, 1) if neighbours were mixed in.
TEST_F(TileDownloadTest, ThinnedSampleIsEveryThirdOfTheFineGrid) {
    std::map<std::pair<size_t, size_t>, int16_t> placed = {{{0, 0}, 1}, {{3, 6}, 2}, {{3600, 3600}, 3}, {{4, 4}, 99}};
    const std::string fine = plane_hgt(kSrtm1Side, Plane{0, 0, 0}, placed);
    auto grid = grid_from_bytes(thin_srtm1(fine));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->side, kSrtm3Side);
    EXPECT_EQ(grid->at(0, 0), 1);
    EXPECT_EQ(grid->at(1, 2), 2);
    EXPECT_EQ(grid->at(1200, 1200), 3);
    EXPECT_EQ(grid->at(1, 1), 0) << "no averaging: (4, 4) is not kept";
}

// The primary path has no answer registered, so the run asks it first and then goes to the bucket,
// giving two requests to inspect.
TEST_F(TileDownloadTest, RequestsCarryTheUserAgentAloneInSourceOrder) {
    server.on(tile_path(kBucket, "N48E011"), ok_body(gz3));
    ASSERT_TRUE(fetch({"GC1"}).ok);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/SRVN/dem/N48/N48E011.hgt.gz");
    EXPECT_EQ(requests[1].path, "/elevation-tiles-prod/skadi/N48/N48E011.hgt.gz");
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.header("User-Agent"), std::string("Sorvane/") + SORVANE_VERSION);
        EXPECT_FALSE(r.header("Accept-Encoding"));
        // An allowed list instead of a search for certain headers, so any header added later makes
        // the test fail.
        for (const auto& [name, value] : r.headers)
            EXPECT_TRUE(name == "Host" || name == "User-Agent" || name == "Accept") << name << ": " << value;
    }
}

TEST_F(TileDownloadTest, EmptyFirstSourceIsSkippedWithoutARequest) {
    set_sources("", server.origin());
    server.on(tile_path(kBucket, "N48E011"), ok_body(gz3));
    auto r = fetch({"GC1"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value["downloadedTiles"], 1);
    // The list holds the bucket's path alone, which shows that the first source was passed over
    // and did not end the run.
    EXPECT_EQ(server.paths(), std::vector<std::string>{"/elevation-tiles-prod/skadi/N48/N48E011.hgt.gz"});
}

TEST_F(TileDownloadTest, SlowBodyRunsIntoTheTimeLimit) {
    t.app().online().dem_timeout = 1s;
    FakeResponse slow = ok_body(gz3);
    slow.piece_size = 32 * 1024;
    // Each pause is far below the limit of 1 s, so a limit on idle time alone would not trigger.
    // Seven pauses already make 1050 ms, so it is the transfer as a whole that runs out of time.
    slow.pause_between_pieces = 150ms;
    server.on(tile_path(kBucket, "N48E011"), slow);
    auto r = fetch({"GC1"});
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Kachel N48E011 konnte nicht gelesen werden: Zeitlimit von 1 s überschritten");
    EXPECT_TRUE(tile_files().empty());
}

// The cancel has to interrupt a request that is waiting for an answer, not merely be noticed
// between two tiles. The interrupted tile counts as missing, the second source is not asked and no
// point is queried.
TEST_F(TileDownloadTest, CancelStopsADownloadInFlightWithinASecond) {
    FakeResponse silent;
    silent.silent = true;
    server.on(tile_path(kPrimary, "N48E011"), silent);
    std::thread canceller;
    std::chrono::steady_clock::time_point cancelled_at;
    t.host().on_event = [&](const sorvane::testing::RecordedEvent& e) {
        // Starts the thread only once; assigning to a std::thread that is still joinable would
        // terminate the program.
        if (e.payload["stage"] != "downloading" || canceller.joinable()) return;
        canceller = std::thread([&] {
            // The cancel comes from another thread after a delay, because the handler must return
            // before the request can be under way.
            std::this_thread::sleep_for(300ms);
            cancelled_at = std::chrono::steady_clock::now();
            t.ok("cancel_elevation_fetch");
        });
    };
    auto r = fetch({"GC1"});
    auto answered = std::chrono::steady_clock::now();
    // Joining first makes it valid to read cancelled_at, which the other thread writes. The end
    // time is taken before the join so that waiting for the thread is not measured.
    canceller.join();
    t.host().on_event = nullptr;
    ASSERT_TRUE(r.ok) << r.error;
    // Half a second more than the one promised, as room for a slow machine.
    EXPECT_LT(answered - cancelled_at, 1500ms);
    EXPECT_EQ(r.value["cancelled"], true);
    EXPECT_EQ(r.value["missingTiles"], 1);
    EXPECT_EQ(r.value["downloadedTiles"], 0);
    EXPECT_EQ(r.value["queried"], 0);
    EXPECT_EQ(server.paths().size(), 1u) << "no other source is tried";
    EXPECT_TRUE(tile_files().empty());
}

// save_tile returns an error text, or nullopt on success. Each bad input must be refused without
// touching the tile already there: magic with junk behind it, a wrong raw size, and a valid gzip
// that is one sample too long.
TEST(SaveTileTest, FailedSaveKeepsTheOldTileAndLeavesNothing) {
    sorvane::testing::TempDir dir;
    const std::string good = gzip_of(plane_hgt(kSrtm3Side, {}));
    write_file(dir / "N48E011.hgt.gz", good);
    for (const std::string& bad : {std::string("\x1f\x8b junk"), std::string(5, 'x'), gzip_zeros(kSrtm3Bytes + 2)}) {
        EXPECT_TRUE(save_tile(dir.path(), "N48E011", bad));
        EXPECT_EQ(read_file(dir / "N48E011.hgt.gz"), good);
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    // The old tile must be the only entry, so no failed save leaves a temporary file behind.
    EXPECT_EQ(names, std::vector<std::string>{"N48E011.hgt.gz"});
}

// Two saves of one tile, raw and gzip, run at the same time. Either may land last, so the content
// is compared after inflating; neither may fail because of the other.
TEST(SaveTileTest, OverlappingSavesOfOneTileBothLand) {
    sorvane::testing::TempDir dir;
    const std::string raw = plane_hgt(kSrtm3Side, {});
    std::optional<std::string> a, b;
    std::thread ta([&] { a = save_tile(dir.path(), "N48E011", raw); });
    std::thread tb([&] { b = save_tile(dir.path(), "N48E011", gzip_of(raw)); });
    ta.join();
    tb.join();
    // The text is read only when the check fails, which is when the optional holds one.
    EXPECT_FALSE(a) << *a;
    EXPECT_FALSE(b) << *b;
    EXPECT_EQ(gzip::inflate(read_file(dir / "N48E011.hgt.gz"), kInflateCap).data, raw);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    // A single entry shows that both saves also cleaned up their temporary files.
    EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace sorvane::elevation::test
