#pragma once
// Small GPX documents for the import tests: caches with the geocache
// extension, additional waypoints and bare waypoints.
#include <string>
#include <vector>

namespace sorvane::gpx::test {

struct LogText {
    std::string id;  // empty: no id attribute
    std::string date = "2020-05-01T12:00:00Z";
    std::string type = "Write note";
    std::string finder = "someone";
    std::string text = "log text";
};

struct CacheText {
    std::string code;
    double lat = 50.0;
    double lon = 8.0;
    std::string name = "A cache";
    std::string sym = "Geocache";
    std::string long_description = "Long &amp; more";  // XML text
    std::vector<LogText> logs;
    std::vector<int> attribute_ids;
};

std::string cache_wpt(const CacheText& cache);
// An additional waypoint of type "Waypoint|{type}" whose parent is derived from its code.
std::string waypoint_wpt(const std::string& code, const std::string& name, const std::string& type = "Parking Area",
                         const std::string& comment = "");
// A wpt with nothing but a position and a name.
std::string bare_wpt(const std::string& name, double lat, double lon);
std::string gpx_document(const std::string& body);
// A document of caches code1, code2 ... with one log each.
std::string caches_document(const std::vector<std::string>& codes);

}  // namespace sorvane::gpx::test
