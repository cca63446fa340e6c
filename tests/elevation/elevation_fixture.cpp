/*
 * Sets up what the elevation tests share and wraps the commands and queries they repeat. SetUp
 * opens a collection and points both sources at one fake server; a test then adds caches, runs
 * fetch and checks elevation_of, tile_files and progress.
 */
#include "elevation_fixture.h"

#include <algorithm>

namespace sorvane::elevation::test {

namespace fs = std::filesystem;

std::string tile_path(const char* base, const std::string& name) {
    // The base must end in a slash, since the three-character folder, such as N48, follows it
    // directly.
    return std::string(base) + name.substr(0, 3) + "/" + name + ".hgt.gz";
}

FakeResponse ok_body(std::string body) {
    FakeResponse r;
    r.body = std::move(body);
    return r;
}

FakeResponse status_only(int status) {
    FakeResponse r;
    r.status = status;
    r.body = "status " + std::to_string(status);
    return r;
}

std::string unreachable_origin() { return "http://127.0.0.1:" + std::to_string(FakeHttpServer::closed_port()); }

void ElevationTest::SetUp() {
    // Grid and gzip are built once per process and copied into each fixture; the numbers must
    // match the member plane, from which tests compute expected heights.
    static const std::string grid = plane_hgt(kSrtm3Side, Plane{1, 2, 100});
    static const std::string packed = gzip_of(grid);
    srtm3 = grid;
    gz3 = packed;
    t.ok("create_database", {{"name", "hoehen"}});
    set_sources(server.origin(), server.origin());
}

void ElevationTest::add_cache(const std::string& code, double lat, double lon, std::optional<double> elevation) {
    auto state = t.app().state().lock();
    state->connection->prepare("INSERT INTO caches (gc_code, name, lat, lon, elevation) VALUES (?1, 'C', ?2, ?3, ?4)")
        .bind(1, code)
        .bind(2, lat)
        .bind(3, lon)
        .bind(4, elevation)
        .run();
}

std::optional<double> ElevationTest::elevation_of(const std::string& code) {
    auto state = t.app().state().lock();
    auto s = state->connection->prepare("SELECT elevation FROM caches WHERE gc_code = ?1");
    s.bind(1, code);
    // An unknown code gives nullopt, just as a cache without an elevation does.
    if (!s.step()) return std::nullopt;
    return s.get_opt_double(0);
}

void ElevationTest::set_sources(const std::string& first, const std::string& second) {
    t.app().online().dem_origins = {first, second};
}

std::vector<std::string> ElevationTest::tile_files() const {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code a missing folder yields an empty list instead of an exception.
    for (const auto& e : fs::directory_iterator(tiles(), ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

sorvane::testing::CallResult ElevationTest::fetch(const Json& codes, bool overwrite, bool auto_download) {
    return t.call("fetch_elevations",
                  {{"request", {{"gcCodes", codes}, {"overwrite", overwrite}, {"autoDownloadTiles", auto_download}}}});
}

std::vector<Json> ElevationTest::progress() const {
    std::vector<Json> out;
    for (const auto& e : const_cast<sorvane::testing::TestApp&>(t).host().events_named("elevation-fetch-progress")) {
        // The target is checked for each event here, so tests compare payloads alone.
        EXPECT_EQ(e.target, "") << "the progress goes to every window";
        out.push_back(e.payload);
    }
    return out;
}

}  // namespace sorvane::elevation::test
