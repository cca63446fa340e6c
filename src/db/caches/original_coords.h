#pragma once
// Which original coordinates an update writes: stored originals are kept; a
// cache marked as corrected without originals takes its position before the
// edit as the originals when the edit moves it by more than 1e-7 degrees.
#include <optional>

namespace sorvane::caches {

struct StoredCoords {
    double lat = 0;
    double lon = 0;
    std::optional<double> orig_lat;
    std::optional<double> orig_lon;
};

struct OriginalCoords {
    std::optional<double> lat;
    std::optional<double> lon;
};

inline constexpr double kCoordinateTolerance = 0.0000001;

// `stored` is none when the cache does not exist (the update then finds no row).
OriginalCoords original_coords_to_write(const std::optional<StoredCoords>& stored, bool has_corrected_coords,
                                        double lat, double lon);

}  // namespace sorvane::caches
