#pragma once
// A test application with an open collection, a fake tile server on
// 127.0.0.1 as both sources, and helpers for caches and tiles.
#include "tile_maker.h"

#include "testkit/fake_http_server.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sorvane::elevation::test {

using sorvane::testing::FakeHttpServer;
using sorvane::testing::FakeResponse;

inline const char* kPrimary = "/SRVN/dem/";
inline const char* kBucket = "/elevation-tiles-prod/skadi/";

// The path of a tile below a source's base path: "/SRVN/dem/N48/N48E011.hgt.gz".
std::string tile_path(const char* base, const std::string& name);
FakeResponse ok_body(std::string body);
FakeResponse status_only(int status);
// An origin nobody answers on.
std::string unreachable_origin();

class ElevationTest : public ::testing::Test {
protected:
    void SetUp() override;

    void add_cache(const std::string& code, double lat, double lon, std::optional<double> elevation = std::nullopt);
    std::optional<double> elevation_of(const std::string& code);
    void set_sources(const std::string& first, const std::string& second);
    std::filesystem::path tiles() const { return t.data_dir() / "dem_tiles"; }
    // Entry names of the tile folder, sorted.
    std::vector<std::string> tile_files() const;
    sorvane::testing::CallResult fetch(const Json& codes, bool overwrite = false, bool auto_download = true);
    std::vector<Json> progress() const;

    FakeHttpServer server;
    sorvane::testing::TestApp t;
    const Plane plane{1, 2, 100};
    std::string srtm3;  // the plane as an SRTM3 grid
    std::string gz3;    // gzip of srtm3
};

}  // namespace sorvane::elevation::test
