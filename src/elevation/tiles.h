#pragma once
// Terrain tiles: one degree squares of SRTM heights. How a point finds its
// tile, how tiles are named and found in the tile folder, how a tile file is
// read and how a point's height is interpolated from the grid.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sorvane::elevation {

inline constexpr size_t kSrtm3Side = 1201;
inline constexpr size_t kSrtm1Side = 3601;
inline constexpr size_t kSrtm3Bytes = kSrtm3Side * kSrtm3Side * 2;  // 2,884,802
inline constexpr size_t kSrtm1Bytes = kSrtm1Side * kSrtm1Side * 2;  // 25,934,402
// Inflating never goes past this: one byte more than the largest grid.
inline constexpr size_t kInflateCap = kSrtm1Bytes + 1;
inline constexpr int16_t kVoid = -32768;

// South-west corner in whole degrees; ordered by latitude, then longitude.
struct TileKey {
    int32_t lat = 0;
    int32_t lon = 0;
    auto operator<=>(const TileKey&) const = default;
};

TileKey tile_for_point(double lat, double lon);
std::string tile_name(TileKey key);          // N48E011, S34W059
std::string latitude_folder(TileKey key);    // N48, S34

// The tile folder "dem_tiles" of a data folder.
std::filesystem::path tile_folder(const std::filesystem::path& data_dir);

// "<name>.hgt.gz", else "<name>.hgt", when that path is a regular file after
// following links. Only metadata is queried.
std::optional<std::filesystem::path> find_local_tile(const std::filesystem::path& folder, TileKey key);

// A cheap look at a local tile without reading it: a ".hgt" of one of the two
// grid sizes, or a ".hgt.gz" that begins 1F 8B and whose trailer names one of
// the two sizes. A file that fails counts as missing and is fetched again.
bool local_tile_looks_sound(const std::filesystem::path& path);

// find_local_tile, passing over a file that local_tile_looks_sound refuses.
std::optional<std::filesystem::path> find_sound_local_tile(const std::filesystem::path& folder, TileKey key);

struct TilePoint {
    std::string gc_code;
    double lat = 0;
    double lon = 0;
};

struct Grid {
    size_t side = 0;  // 1201 or 3601
    std::vector<int16_t> samples;  // row-major, row 0 the north edge
    int16_t at(size_t row, size_t col) const { return samples[row * side + col]; }
};

// Reads a tile file ("gz" extension: gzip, otherwise raw). Throws
// std::runtime_error with the German text of the failure.
Grid read_tile(const std::filesystem::path& path);

// The grid from the raw HGT bytes; nullopt for a size of neither kind.
std::optional<Grid> grid_from_bytes(std::string_view bytes);

// The weighted mean of the usable neighbours to 0.1 m; nullopt when none is usable.
std::optional<double> interpolate(const Grid& grid, TileKey key, double lat, double lon);

struct Sampled {
    std::vector<std::pair<std::string, double>> values;  // in input order
    uint64_t failed = 0;
    bool tile_broken = false;  // the file could not be read (the error text is in `error`)
    std::string error;
};

// Reads the tile once and interpolates every point. A file that cannot be read
// answers tile_broken with its text and no values.
Sampled sample_elevations(const std::filesystem::path& path, TileKey key, const std::vector<TilePoint>& points);

// Half away from zero, to one decimal.
double round_tenth(double v);

}  // namespace sorvane::elevation
