#pragma once
// Garmin POI CSV: "lon,lat,"name","comment"" CR LF per cache and waypoint.
#include "exports/export_frame.h"

#include <string>
#include <string_view>

namespace sorvane::exports {

// Quotes become apostrophes, line breaks blanks, white space runs one blank.
std::string clean_poi_field(std::string_view text);

ExportCounts write_poi_csv_export(const ExportJob& job);

}  // namespace sorvane::exports
