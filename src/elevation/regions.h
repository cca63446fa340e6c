#pragma once
// Region packs (fixed sets of tiles fetched in advance), the tile status the
// dialog shows, and emptying the tile folder.
#include "elevation/tiles.h"
#include "util/json.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvane {
class App;
}

namespace sorvane::elevation {

// "de", "dach", "benelux", "alps" (exactly); sorted, without repeats.
std::optional<std::vector<TileKey>> region_tiles(const std::string& id);
inline constexpr const char* kRegionIds[] = {"de", "dach", "benelux", "alps"};
uint64_t region_est_mb(size_t tile_count);

Json download_dem_region(App& app, const std::string& region_id);
Json get_dem_status(App& app, const std::vector<std::string>& needed_tiles);
uint64_t clear_dem_tiles(App& app);

}  // namespace sorvane::elevation
