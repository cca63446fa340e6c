#pragma once
// The elevation run: chosen caches of the active collection get their heights
// from terrain tiles, downloading missing tiles when asked, one transaction per
// tile, with progress events and a cancel between (and during) downloads.
#include "core/command.h"
#include "util/json.h"

#include <memory>
#include <string>
#include <vector>

namespace sorvane {
class App;
}

namespace sorvane::elevation {

struct FetchElevationsRequest {
    std::vector<std::string> gc_codes;
    bool overwrite = false;
    bool auto_download_tiles = true;
};

// Reads the `request` argument (gcCodes required; overwrite false and
// autoDownloadTiles true when absent).
RecordReader fetch_elevations_request_reader();
FetchElevationsRequest fetch_elevations_request_from_json(const Json& normal);

// The ElevationFetchResult, or UserError with the run's text.
Json fetch_elevations(App& app, const FetchElevationsRequest& request);

// The payload of "elevation-fetch-progress", sent to every window.
void emit_elevation_progress(App& app, const char* stage, const std::string* tile_name, uint64_t processed,
                             uint64_t total, uint64_t updated, uint64_t failed);

inline constexpr const char* kCollectionSwitched = "Die aktive Datenbank wurde während der Höhenberechnung gewechselt.";

}  // namespace sorvane::elevation
