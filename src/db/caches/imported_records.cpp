/*
 * Classifies a waypoint from lower-cased copies of its name and comment, testing the exact name
 * before any substring.
 */
#include "db/caches/imported_records.h"

#include "util/ascii_text.h"

namespace sorvane::gpx {

CorrectionMarker correction_marker(const GpxWaypoint& waypoint) {
    const std::string name = ascii_lower(waypoint.name);
    if (name == "original coordinates") return CorrectionMarker::Original;
    constexpr auto npos = std::string::npos;
    // Substrings suffice, so "Final (Corrected Coordinates)" counts; the German phrase is sought
    // in the name only.
    const bool marker = name.find("corrected coordinates") != npos || name.find("korrigierte koordinaten") != npos ||
                        (waypoint.comment && ascii_lower(*waypoint.comment).find("corrected coordinates") != npos);
    return marker ? CorrectionMarker::Corrected : CorrectionMarker::None;
}

}  // namespace sorvane::gpx
