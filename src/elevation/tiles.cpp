/*
 * Turns a coordinate into the name of its one-degree tile, finds that tile's file and derives
 * heights from its samples. The lookups touch only metadata and a few bytes, so a file they accept
 * can still fail when read. For sampling, the bytes are read or inflated, decoded by their exact
 * size into a grid, and that one grid then serves each point of the call. Read failures travel as
 * exceptions up to the sampling function, which turns them into a flagged result.
 */
#include "elevation/tiles.h"

#include "util/gzip.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sorvane::elevation {

namespace {

// Casting a double outside the int32_t range is undefined, so the limits are answered before the
// cast. NaN compares false with both and has to be caught first.
int32_t saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// The path as the error texts show it: quoted, backslashes and quotes escaped.
std::string quoted(const fs::path& path) {
    std::string out = "\"";
    for (char c : path.string()) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string size_text(size_t bytes) {
    return fmt::format("Unbekannte HGT-Dateigröße: {} Bytes (erwartet SRTM3 oder SRTM1)", bytes);
}

bool is_regular(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool gzip_by_name(const fs::path& path) {
    std::string name = path.filename().string();
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string ext = name.substr(dot + 1);
    // OR with 0x20 folds ASCII case, so "GZ" counts as well. A name such as ".gz" was already
    // refused because its only dot comes first.
    return ext.size() == 2 && (ext[0] | 0x20) == 'g' && (ext[1] | 0x20) == 'z';
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// May return fewer bytes than asked for; 0 means end of file. A read interrupted by a signal is
// repeated, other errors throw.
size_t read_some(int fd, char* buf, size_t n) {
    for (;;) {
        ssize_t got = ::read(fd, buf, n);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) throw std::runtime_error(std::strerror(errno));
    }
}

}  // namespace

TileKey tile_for_point(double lat, double lon) {
    int32_t la = saturate(std::floor(lat));
    int32_t lo = saturate(std::floor(lon));
    // The upper limits put the north pole and longitude 180 on the far edge of the last tile:
    // latitude 90 gives key 89, and interpolate then lands on row 0.
    return TileKey{std::clamp(la, -90, 89), std::clamp(lo, -180, 179)};
}

std::string tile_name(TileKey key) {
    // Widened before abs because the absolute value of the smallest int32_t does not fit in 32
    // bits.
    return fmt::format("{}{:02}{}{:03}", key.lat < 0 ? 'S' : 'N', std::abs(static_cast<int64_t>(key.lat)),
                       key.lon < 0 ? 'W' : 'E', std::abs(static_cast<int64_t>(key.lon)));
}

std::string latitude_folder(TileKey key) {
    return fmt::format("{}{:02}", key.lat < 0 ? 'S' : 'N', std::abs(static_cast<int64_t>(key.lat)));
}

fs::path tile_folder(const fs::path& data_dir) { return data_dir / "dem_tiles"; }

std::optional<fs::path> find_local_tile(const fs::path& folder, TileKey key) {
    std::string name = tile_name(key);
    fs::path gz = folder / (name + ".hgt.gz");
    if (is_regular(gz)) return gz;
    fs::path raw = folder / (name + ".hgt");
    if (is_regular(raw)) return raw;
    return std::nullopt;
}

bool local_tile_looks_sound(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    auto size = static_cast<uint64_t>(st.st_size);
    if (!gzip_by_name(path)) return size == kSrtm3Bytes || size == kSrtm1Bytes;
    // A gzip header takes 10 bytes and the trailer 8. The check also keeps the offset of the tail
    // read from going negative.
    if (size < 18) return false;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    unsigned char head[2];
    unsigned char tail[4];
    if (::pread(fd.get(), head, 2, 0) != 2 || ::pread(fd.get(), tail, 4, st.st_size - 4) != 4) return false;
    if (head[0] != 0x1F || head[1] != 0x8B) return false;
    // The trailer ends with the uncompressed size in little-endian order: 2,884,802 is stored as
    // C2 04 2C 00. The compressed data itself stays unchecked here.
    uint32_t isize = uint32_t(tail[0]) | uint32_t(tail[1]) << 8 | uint32_t(tail[2]) << 16 | uint32_t(tail[3]) << 24;
    return isize == kSrtm3Bytes || isize == kSrtm1Bytes;
}

std::optional<fs::path> find_sound_local_tile(const fs::path& folder, TileKey key) {
    auto found = find_local_tile(folder, key);
    if (found && local_tile_looks_sound(*found)) return found;
    if (found && gzip_by_name(*found)) {
        // A broken .hgt.gz may stand beside a good raw tile.
        fs::path raw = folder / (tile_name(key) + ".hgt");
        if (local_tile_looks_sound(raw)) return raw;
    }
    return std::nullopt;
}

std::optional<Grid> grid_from_bytes(std::string_view bytes) {
    Grid g;
    if (bytes.size() == kSrtm3Bytes) g.side = kSrtm3Side;
    else if (bytes.size() == kSrtm1Bytes) g.side = kSrtm1Side;
    else return std::nullopt;
    g.samples.resize(g.side * g.side);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // Samples are big-endian two's complement: bytes FF 38 form 0xFF38, which becomes -200.
    // Reading them as unsigned char keeps the low byte from sign-extending over the high one.
    for (size_t i = 0; i < g.samples.size(); ++i)
        g.samples[i] = static_cast<int16_t>(static_cast<uint16_t>(p[2 * i] << 8 | p[2 * i + 1]));
    return g;
}

Grid read_tile(const fs::path& path) {
    std::string bytes;
    if (gzip_by_name(path)) {
        Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0)
            throw std::runtime_error(fmt::format("Kachel {} konnte nicht geöffnet werden: {}", quoted(path), std::strerror(errno)));
        auto inflated = gzip::inflate([&](char* buf, size_t n) { return read_some(fd.get(), buf, n); }, kInflateCap, kSrtm3Bytes);
        if (inflated.error)
            throw std::runtime_error(fmt::format("Kachel {} konnte nicht entpackt werden: {}", quoted(path), *inflated.error));
        bytes = std::move(inflated.data);
    } else {
        Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
            throw std::runtime_error(fmt::format("Kachel {} konnte nicht gelesen werden: {}", quoted(path), std::strerror(errno)));
        auto size = static_cast<uint64_t>(st.st_size);
        // Checked before the buffer is sized, so a file of the wrong size costs no allocation.
        if (size != kSrtm3Bytes && size != kSrtm1Bytes) throw std::runtime_error(size_text(size));
        bytes.resize(size);
        size_t got = 0;
        try {
            // One read may deliver only part of the file, so reading goes on until the size is
            // reached or the file ends early.
            while (got < size) {
                size_t n = read_some(fd.get(), bytes.data() + got, size - got);
                if (n == 0) break;
                got += n;
            }
        } catch (const std::exception& e) {
            throw std::runtime_error(fmt::format("Kachel {} konnte nicht gelesen werden: {}", quoted(path), e.what()));
        }
        bytes.resize(got);  // a file that shrank meanwhile fails the size check
    }
    auto grid = grid_from_bytes(bytes);
    if (!grid) throw std::runtime_error(size_text(bytes.size()));
    // Without the move the whole sample vector would be copied, as *grid is not a local variable
    // the return could move by itself.
    return std::move(*grid);
}

double round_tenth(double v) { return std::round(v * 10.0) / 10.0; }

std::optional<double> interpolate(const Grid& grid, TileKey key, double lat, double lon) {
    const double n1 = static_cast<double>(grid.side - 1);
    double dlat = std::clamp(lat - key.lat, 0.0, 1.0);
    double dlon = std::clamp(lon - key.lon, 0.0, 1.0);
    // clamp passes NaN through, and casting it to size_t below would be undefined.
    if (std::isnan(dlat) || std::isnan(dlon)) return std::nullopt;
    // Rows count from the north edge, so latitude is flipped: in a 1201 grid a point 0.25 degrees
    // above the south edge lies on row 900.
    double r = (1.0 - dlat) * n1;
    double c = dlon * n1;
    size_t r0 = std::min(static_cast<size_t>(std::floor(r)), grid.side - 1);
    size_t c0 = std::min(static_cast<size_t>(std::floor(c)), grid.side - 1);
    // On the south or east edge the second neighbour falls back onto the first; its weight is 0
    // there, so nothing counts twice.
    size_t r1 = std::min(r0 + 1, grid.side - 1);
    size_t c1 = std::min(c0 + 1, grid.side - 1);
    double fr = r - static_cast<double>(r0);
    double fc = c - static_cast<double>(c0);
    struct Neighbour {
        size_t row, col;
        double weight;
    } neighbours[4] = {
        {r0, c0, (1 - fr) * (1 - fc)},
        {r0, c1, (1 - fr) * fc},
        {r1, c0, fr * (1 - fc)},
        {r1, c1, fr * fc},
    };
    double sum = 0, total = 0;
    for (const auto& nb : neighbours) {
        int16_t s = grid.at(nb.row, nb.col);
        // Dropped neighbours leave total below 1, and dividing by it rescales the rest. With fr
        // 0.25 and fc 0.5 the weights are 0.375, 0.375, 0.125 and 0.125; if the first is void, the
        // sum is divided by 0.625. A point exactly on a void sample gets no height, because the
        // others weigh 0.
        if (s == kVoid || nb.weight <= 0 || s < -500 || s > 9000) continue;
        sum += s * nb.weight;
        total += nb.weight;
    }
    if (total <= 0) return std::nullopt;
    return round_tenth(sum / total);
}

Sampled sample_elevations(const fs::path& path, TileKey key, const std::vector<TilePoint>& points) {
    Sampled out;
    Grid grid;
    try {
        grid = read_tile(path);
    } catch (const std::exception& e) {
        // failed stays 0 in this case, so tile_broken must be looked at before the counts.
        out.tile_broken = true;
        out.error = e.what();
        return out;
    }
    out.values.reserve(points.size());
    // Points without a height are only counted, so values can be shorter than points and must be
    // matched by code, not by index.
    for (const auto& p : points) {
        if (auto v = interpolate(grid, key, p.lat, p.lon)) out.values.emplace_back(p.gc_code, *v);
        else ++out.failed;
    }
    return out;
}

}  // namespace sorvane::elevation
