#pragma once
// Saving (create, change, rename) and deleting additional waypoints of a
// cache. The caller holds the lock; failures throw UserError.
#include "db/caches/cache_loaders.h"
#include "core/app_state.h"
#include "util/json.h"
#include "core/record_reader.h"

#include <memory>
#include <optional>
#include <string>

namespace sorvane::caches {

struct SaveWaypointRequest {
    std::optional<std::string> original_code;
    std::string code;
    std::string parent_gc_code;
    std::string prefix;
    std::string name;
    std::string waypoint_type;
    double lat = 0;
    double lon = 0;
    std::optional<std::string> comment;
    std::optional<std::string> url;
};

std::shared_ptr<const RecordSpec> save_waypoint_request_spec();
SaveWaypointRequest save_waypoint_request_from_json(const Json& normal);

// The request normalised for storage: parent, prefix and code trimmed and
// upper-cased (ASCII), a generated code when none is given, defaults for
// prefix, name and type, blank comment and url as none.
SaveWaypointRequest normalized_waypoint(const SaveWaypointRequest& request);

// A code that a waypoint of another cache already has is refused.
Waypoint save_waypoint(AppStateInner& state, const SaveWaypointRequest& request);

// The waypoint of exactly this code (trimmed) when there is one, else those
// matching it ignoring ASCII case; with a parent only among that parent's
// waypoints, without one only when the matches belong to a single cache.
// Answers the number of rows deleted.
uint64_t delete_waypoint(AppStateInner& state, const std::string& code,
                         const std::optional<std::string>& parent_gc_code);

}  // namespace sorvane::caches
