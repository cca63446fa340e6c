/*
 * Defines the region packs as rectangles of one-degree tiles, downloads them, reports which tiles
 * are on disk and empties the tile folder. The region download resembles the elevation run without
 * sampling: it uses the same cancel flag, progress event and tile client, and only fetches tiles
 * without a sound local file. The status, by contrast, goes by file names and sizes and opens no
 * tile. It and the clearing share one walk over the folder but match names differently: the status
 * strictly, the clearing broadly.
 */
#include "elevation/regions.h"
#include "elevation/elevation_state.h"

#include "core/app.h"
#include "core/user_error.h"
#include "elevation/fetch_run.h"
#include "elevation/tile_download.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace sorvane::elevation {

namespace {

// Both ends are inclusive: {47, 53, 6, 14} is 7 latitudes by 9 longitudes, 63 tiles.
struct Rect {
    int lat0, lat1, lon0, lon1;
};

void add(std::vector<TileKey>& out, std::initializer_list<Rect> rects) {
    for (const auto& r : rects)
        for (int lat = r.lat0; lat <= r.lat1; ++lat)
            for (int lon = r.lon0; lon <= r.lon1; ++lon) out.push_back({lat, lon});
}

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string upper_ascii(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string lower_ascii(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool ends_with(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The tile name of a file the lookup would find: exactly "N48E011.hgt.gz" or "N48E011.hgt".
std::optional<std::string> lookup_name(const std::string& file) {
    std::string stem;
    if (ends_with(file, ".hgt.gz")) stem = file.substr(0, file.size() - 7);
    else if (ends_with(file, ".hgt")) stem = file.substr(0, file.size() - 4);
    else return std::nullopt;
    auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(stem[i])) != 0; };
    // The length is tested first, since the digit checks index up to stem[6]. Letters must be
    // upper case: "n48e011.hgt" gives nullopt.
    if (stem.size() != 7 || (stem[0] != 'N' && stem[0] != 'S') || !digit(1) || !digit(2) ||
        (stem[3] != 'E' && stem[3] != 'W') || !digit(4) || !digit(5) || !digit(6))
        return std::nullopt;
    return stem;
}

// The cast to unsigned char is needed because std::isspace is undefined for negative char values,
// which UTF-8 bytes can be.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Regular files of the folder (after following links), with their sizes.
template <typename F>
void each_regular_file(const fs::path& folder, F&& visit) {
    // A folder that is absent or cannot be read yields no visits and no error, so callers see it
    // as empty. An error midway ends the walk with the files visited so far.
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) return;
    for (; it != end; it.increment(ec)) {
        if (ec) return;
        struct stat st {};
        // stat follows links, so a link to a regular file counts with its target's size; a broken
        // link fails and is skipped.
        if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        visit(it->path(), static_cast<uint64_t>(st.st_size));
    }
}

}  // namespace

std::optional<std::vector<TileKey>> region_tiles(const std::string& id) {
    std::vector<TileKey> t;
    if (id == "de") {
        add(t, {{47, 53, 6, 14}, {54, 54, 8, 13}, {50, 50, 5, 5}, {51, 51, 5, 5}, {47, 47, 15, 15}, {48, 48, 15, 15},
                {51, 51, 15, 15}});
    } else if (id == "dach") {
        add(t, {{47, 53, 6, 14}, {54, 54, 8, 13}, {50, 50, 5, 5}, {51, 51, 5, 5}, {45, 45, 5, 10}, {46, 46, 5, 16},
                {47, 47, 11, 16}, {48, 48, 11, 16}, {47, 47, 17, 17}, {48, 48, 17, 17}, {49, 49, 15, 15},
                {51, 51, 15, 15}});
    } else if (id == "benelux") {
        add(t, {{49, 53, 3, 6}, {50, 50, 2, 2}, {51, 51, 2, 2}, {52, 52, 7, 7}, {53, 53, 7, 7}});
    } else if (id == "alps") {
        add(t, {{45, 47, 5, 16}, {44, 44, 5, 11}, {48, 48, 10, 16}});
    } else {
        return std::nullopt;
    }
    // The rectangles may overlap: in "dach", 47 and 48 with longitudes 11 to 14 are listed twice,
    // so 105 entries become 97 tiles. Sorting comes first because std::unique drops only
    // neighbouring repeats.
    std::sort(t.begin(), t.end());
    t.erase(std::unique(t.begin(), t.end()), t.end());
    return t;
}

// Reckons 0.4 MB a tile, rounded up and at least 1: the 74 tiles of "de" give 29.6, so 30.
uint64_t region_est_mb(size_t tile_count) {
    return std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(0.4 * static_cast<double>(tile_count))));
}

Json download_dem_region(App& app, const std::string& region_id) {
    auto tiles = region_tiles(region_id);
    if (!tiles) throw UserError(fmt::format("Unbekannte DEM-Region '{}'.", region_id));
    auto& cancel = app.subsystem<ElevationFetchState>().cancel;
    // Clears an earlier cancel. The elevation run uses the same flag, so a cancel reaches
    // whichever of the two is working.
    cancel.store(false);
    const fs::path folder = tile_folder(app.data_dir());
    const uint64_t total = tiles->size();
    uint64_t already = 0, downloaded = 0, failed = 0;
    bool cancelled = false;
    std::optional<std::string> first_error;
    std::vector<TileKey> missing;
    for (const auto& key : *tiles) {
        if (find_sound_local_tile(folder, key)) ++already;
        else missing.push_back(key);
    }
    emit_elevation_progress(app, "downloading", nullptr, already, total, 0, 0);
    // Captures by reference, so each call reports the counters as they stand at that moment.
    auto result = [&] {
        Json r = Json::object();
        r["regionId"] = region_id;
        r["totalTiles"] = total;
        r["alreadyCached"] = already;
        r["downloaded"] = downloaded;
        r["failed"] = failed;
        r["cancelled"] = cancelled;
        return r;
    };
    if (missing.empty()) return result();

    TileSources sources{app.online().dem_origins, app.online().dem_timeout};
    auto client = make_tile_client(sources, cancel);
    for (size_t i = 0; i < missing.size(); ++i) {
        if (cancel.load()) {
            cancelled = true;
            break;
        }
        std::string name = tile_name(missing[i]);
        // Tiles already on disk count as processed: with 10 cached, the first download reports 10
        // and the third 12.
        emit_elevation_progress(app, "downloading", &name, i + already, total, downloaded, failed);
        auto got = download_tile(*client, sources, folder, missing[i]);
        // A tile that no source has (NotAvailable) raises no counter, so alreadyCached, downloaded
        // and failed may add up to less than totalTiles.
        if (got.status == TileDownload::Status::Stored) ++downloaded;
        else if (got.status == TileDownload::Status::Failed) {
            ++failed;
            if (!first_error) first_error = got.error;
        } else if (got.status == TileDownload::Status::Cancelled) {
            cancelled = true;
            break;
        }
    }
    emit_elevation_progress(app, "downloading", nullptr, already + downloaded + failed, total, downloaded, failed);
    // Throws only when every counted attempt failed; one stored tile or a cancel gives a normal
    // result. first_error is set whenever failed is above 0.
    if (downloaded == 0 && failed > 0 && !cancelled) throw UserError(*first_error);
    return result();
}

Json get_dem_status(App& app, const std::vector<std::string>& needed_tiles) {
    const fs::path folder = tile_folder(app.data_dir());
    std::set<std::string> cached;
    uint64_t size = 0;
    each_regular_file(folder, [&](const fs::path& path, uint64_t bytes) {
        if (auto name = lookup_name(path.filename().string())) {
            // A tile present as both .hgt and .hgt.gz is one entry in the set, but the sizes of
            // both files are added.
            cached.insert(*name);
            size += bytes;
        }
    });
    std::set<std::string> needed;
    for (const auto& raw : needed_tiles) {
        // Brings the caller's names to the form lookup_name returns: " n48e011 " becomes
        // "N48E011". Blank entries are dropped and repeats merge.
        std::string n = upper_ascii(trim(raw));
        if (!n.empty()) needed.insert(n);
    }
    uint64_t needed_cached = 0;
    // count is 0 or 1 on a set, so needed_cached cannot exceed needed.size() and the subtraction
    // below cannot wrap.
    for (const auto& n : needed) needed_cached += cached.count(n);

    Json s = Json::object();
    s["tilesDir"] = folder.string();
    s["cachedTileCount"] = cached.size();
    s["cachedSizeBytes"] = size;
    s["neededTilesTotal"] = needed.size();
    s["neededTilesCached"] = needed_cached;
    s["neededTilesMissing"] = needed.size() - needed_cached;
    Json regions = Json::array();
    for (const char* id : kRegionIds) {
        // Dereferenced unchecked: each id in kRegionIds needs its branch in region_tiles.
        auto tiles = *region_tiles(id);
        uint64_t have = 0;
        for (const auto& key : tiles) have += cached.count(tile_name(key));
        Json r = Json::object();
        r["id"] = id;
        r["tileCount"] = tiles.size();
        r["cachedCount"] = have;
        r["estMb"] = region_est_mb(tiles.size());
        regions.push_back(std::move(r));
    }
    s["regions"] = std::move(regions);
    return s;
}

uint64_t clear_dem_tiles(App& app) {
    uint64_t removed = 0;
    each_regular_file(tile_folder(app.data_dir()), [&](const fs::path& path, uint64_t) {
        std::string name = lower_ascii(path.filename().string());
        // Broader than lookup_name: ignores case, accepts any stem and takes the .tmp files that
        // save_tile names. Other files in the folder stay.
        if (name.size() > 3 && (ends_with(name, ".hgt.gz") || ends_with(name, ".hgt") || ends_with(name, ".tmp"))) {
            std::error_code ec;
            // A file that cannot be removed is left uncounted and the walk goes on.
            if (fs::remove(path, ec) && !ec) ++removed;  // a link goes, its target stays
        }
    });
    return removed;
}

}  // namespace sorvane::elevation
