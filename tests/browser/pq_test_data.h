#pragma once
// Pocket queries for the tests, made from the shared HomeZone pocket query and
// its waypoint file: split into parts, each part a query of its own with the
// waypoints of its caches.
#include <string>
#include <vector>

namespace sorvane::testing {

struct PqFiles {
    std::string caches;     // the query's GPX text
    std::string waypoints;  // its waypoint file's GPX text
    std::vector<std::string> codes;
};

// Part `part` of `parts`: every parts-th cache of HomeZone from the part's place on.
PqFiles home_zone_part(int part, int parts);

// The text of a GPX file holding the given caches of HomeZone (by code), those
// of `own` with their owner and placed-by texts replaced by `owner`.
std::string home_zone_with_owner(const std::vector<std::string>& codes, const std::vector<std::string>& own,
                                 const std::string& owner);

}  // namespace sorvane::testing
