#pragma once
// Terrain tiles made in the test: a plane z = a·row + b·col + c, which
// bilinear sampling reproduces exactly, with single samples placed by hand.
#include "elevation/tiles.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace sorvane::elevation::test {

struct Plane {
    double a = 1, b = 2, c = 100;
    double at(double row, double col) const { return a * row + b * col + c; }
};

// Raw big-endian HGT bytes of side × side samples.
std::string plane_hgt(size_t side, Plane plane, const std::map<std::pair<size_t, size_t>, int16_t>& placed = {});
std::string gzip_of(const std::string& data);
// A gzip stream of `size` zero bytes, made without holding them.
std::string gzip_zeros(uint64_t size);
void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);

// The expected height of a point in a plane tile (side n), to 0.1 m.
double plane_height(size_t side, Plane plane, TileKey key, double lat, double lon);

}  // namespace sorvane::elevation::test
