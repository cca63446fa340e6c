/*
 * Builds elevation tiles for the tests and works out the heights expected from them. plane_hgt
 * samples a plane into raw bytes, gzip_of packs them and write_file stores them, while
 * plane_height evaluates the plane directly at a coordinate. A test has to give both sides the
 * same side length and plane, or the comparison means nothing.
 */
#include "tile_maker.h"

#include "util/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace sorvane::elevation::test {

std::string plane_hgt(size_t side, Plane plane, const std::map<std::pair<size_t, size_t>, int16_t>& placed) {
    std::string out(side * side * 2, '\0');
    for (size_t r = 0; r < side; ++r) {
        for (size_t c = 0; c < side; ++c) {
            auto v = static_cast<int16_t>(std::lround(plane.at(static_cast<double>(r), static_cast<double>(c))));
            auto it = placed.find({r, c});
            if (it != placed.end()) v = it->second;
            // Going through uint16_t keeps the two's complement bits for the byte split: -501
            // becomes 0xFE0B and is stored as FE 0B.
            auto u = static_cast<uint16_t>(v);
            out[(r * side + c) * 2] = static_cast<char>(u >> 8);
            out[(r * side + c) * 2 + 1] = static_cast<char>(u & 0xFF);
        }
    }
    return out;
}

std::string gzip_of(const std::string& data) { return gzip::compress_fast(data); }

std::string gzip_zeros(uint64_t size) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string zeros(1 << 20, '\0'), out, buffer(1 << 16, '\0');
    // A full output buffer can leave input pending, so both counts must reach zero. Size 0 skips
    // this loop.
    for (uint64_t left = size; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
            left -= n;
            z.next_in = reinterpret_cast<Bytef*>(zeros.data());
            z.avail_in = static_cast<uInt>(n);
        }
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = static_cast<uInt>(buffer.size());
        deflate(&z, Z_NO_FLUSH);
        out.append(buffer.data(), buffer.size() - z.avail_out);
    }
    int rc;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = static_cast<uInt>(buffer.size());
        rc = deflate(&z, Z_FINISH);
        out.append(buffer.data(), buffer.size() - z.avail_out);
    } while (rc != Z_STREAM_END);
    deflateEnd(&z);
    return out;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

double plane_height(size_t side, Plane plane, TileKey key, double lat, double lon) {
    double n1 = static_cast<double>(side - 1);
    // Row 0 is the northern edge: latitude 48.5 in tile 48 with side 1201 gives row 600.
    double r = (1 - std::clamp(lat - key.lat, 0.0, 1.0)) * n1;
    double c = std::clamp(lon - key.lon, 0.0, 1.0) * n1;
    return std::round(plane.at(r, c) * 10) / 10;
}

}  // namespace sorvane::elevation::test
