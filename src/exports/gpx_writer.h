#pragma once
// GPX 1.0 with the Groundspeak cache 1.0.1 and GSAK 1.6 extensions. The
// element writers are shared with the GGZ data files.
#include "exports/export_frame.h"

#include <cmath>
#include <limits>
#include <string>

namespace sorvane::exports {

struct Bounds {
    double min_lat = std::numeric_limits<double>::infinity();
    double max_lat = -std::numeric_limits<double>::infinity();
    double min_lon = std::numeric_limits<double>::infinity();
    double max_lon = -std::numeric_limits<double>::infinity();
    void add(double lat, double lon);  // NaN values are skipped
};

inline constexpr const char* kWaypointsDocumentName = "Sorvane Waypoints Export";

void write_gpx_header(std::string& out, std::string_view name, const Bounds& bounds);
// Appends one cache's wpt element; answers the number of logs written.
uint64_t write_gpx_cache(std::string& out, const ExportCache& cache);
void write_gpx_waypoint(std::string& out, const caches::Waypoint& waypoint);
inline constexpr std::string_view kGpxEnd = "</gpx>\r\n";

// The export_gpx_file writer.
ExportCounts write_gpx_export(const ExportJob& job);

}  // namespace sorvane::exports
