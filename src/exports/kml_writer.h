#pragma once
// KML 2.2 (plain, or as the entry doc.kml of a KMZ): twelve icon styles, one
// folder per cache type, a folder of child waypoints.
#include "exports/export_frame.h"

#include <string>
#include <string_view>

namespace sorvane::exports {

// The style id of a cache's placemark ("style_archived", "style_tradi", ...).
std::string kml_style_id(const caches::CacheRecord& record);

// export_kml_file: its own command handler (the label follows the extension).
Json export_kml_file(CommandCall& call);

}  // namespace sorvane::exports
