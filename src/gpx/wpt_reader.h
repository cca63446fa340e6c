#pragma once
// One GPX wpt element into a cache, an additional waypoint, or nothing.
#include "db/caches/imported_records.h"
#include "gpx/wpt_rules.h"

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <variant>

namespace sorvane::gpx {

struct SkippedWpt {};  // no usable coordinates or no code

using WptVerdict = std::variant<GpxCache, GpxWaypoint, SkippedWpt>;

// `cacher_name` is already trimmed and non-empty when given.
WptVerdict parse_gpx_waypoint(pugi::xml_node wpt, const std::optional<std::string>& cacher_name);
// The same with the wpt's subtree already scanned (its values may be moved out).
WptVerdict parse_scanned_waypoint(pugi::xml_node wpt, WptScan& scan, const std::optional<std::string>& cacher_name);

}  // namespace sorvane::gpx
