/*
 * Decides from the stored row and the incoming position alone, without touching the database.
 */
#include "db/caches/original_coords.h"

#include <cmath>

namespace sorvane::caches {

OriginalCoords original_coords_to_write(const std::optional<StoredCoords>& stored, bool has_corrected_coords,
                                        double lat, double lon) {
    if (!stored) return {};
    if (!has_corrected_coords || (stored->orig_lat && stored->orig_lon)) return {stored->orig_lat, stored->orig_lon};
    // One axis is enough: a latitude changed by 0.0000002 counts as moved even with the same
    // longitude.
    bool moved = std::fabs(stored->lat - lat) > kCoordinateTolerance || std::fabs(stored->lon - lon) > kCoordinateTolerance;
    if (moved) return {stored->lat, stored->lon};
    return {};
}

}  // namespace sorvane::caches
