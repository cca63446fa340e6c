#pragma once
// Fetching a missing terrain tile: the program's tile server first, then the
// public terrain-tile bucket. Whatever arrives is checked and stored in one
// form only, "<name>.hgt.gz" holding an SRTM3 grid, moved into place by a rename.
#include "elevation/tiles.h"
#include "util/http_client.h"

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace sorvane::elevation {

inline constexpr const char* kTileServerBasePath = "/SRVN/dem";
inline constexpr const char* kBucketBasePath = "/elevation-tiles-prod/skadi";
// A body larger than this is no tile; nothing bigger is read.
inline constexpr uint64_t kMaxTileBody = 32ull * 1024 * 1024;

// The two sources' origins ("scheme://host[:port]"), in the order they are
// tried; an empty origin is skipped without a request.
struct TileSources {
    std::array<std::string, 2> origins;
    std::chrono::milliseconds timeout{45000};
};

std::string elevation_user_agent();  // "Sorvane/" + the built-in version

// The address of a tile below one source: origin, base path, "/N48/N48E011.hgt.gz".
std::string tile_url(const std::string& origin, const char* base_path, TileKey key);

// One client per run; its transfers stop within a second once `cancel` is set.
// Throws UserError with the client text when none can be made.
std::unique_ptr<http::Client> make_tile_client(const TileSources& sources, const std::atomic<bool>& cancel);

struct TileDownload {
    enum class Status { Stored, NotAvailable, Failed, Cancelled };
    Status status = Status::NotAvailable;
    std::string error;  // for Failed
};

TileDownload download_tile(http::Client& client, const TileSources& sources, const std::filesystem::path& folder,
                           TileKey key);

// Checks the received body and stores it. Answers the error text, or nullopt
// when the tile is in place. Nothing is left behind on failure and a tile
// already stored stays as it was.
std::optional<std::string> save_tile(const std::filesystem::path& folder, const std::string& name, std::string_view body);

// Every third row and column of an SRTM1 grid: the SRTM3 grid of the same tile.
std::string thin_srtm1(std::string_view srtm1);

}  // namespace sorvane::elevation
