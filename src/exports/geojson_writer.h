#pragma once
// GeoJSON FeatureCollection: each cache, then its waypoints, written as the
// pretty form of a key-sorted value tree (two blanks, LF), streamed.
#include "exports/export_frame.h"

namespace sorvane::exports {

ExportCounts write_geojson_export(const ExportJob& job);

}  // namespace sorvane::exports
