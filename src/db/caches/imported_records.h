#pragma once
// The records between a reader of geocache data (GPX files, GSAK databases,
// pocket queries) and the collection database, written by the store's upsert
// (upsert/cache_upsert.h). The field names are the column names they are
// written to; optional fields are written as NULL when absent and flags as
// 0/1. Plain values, apart from the one rule by which a waypoint marks its
// parent as corrected. They keep the readers' namespace, gpx, by which every
// reader names them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::gpx {

struct GpxAttribute {
    std::int64_t attribute_id = 0;
    bool inc = true;  // false: the attribute is negated
    std::string name;
};

struct GpxLog {
    std::string log_id;    // unique key of the log
    std::string gc_code;   // equal to the owning cache's gc_code
    std::string log_date;  // as read (trimmed), not normalised; may be empty
    std::string log_type;
    std::string finder;
    std::optional<std::string> finder_id;
    std::string text;      // may be empty
    bool encoded = false;
    std::optional<double> log_lat;
    std::optional<double> log_lon;
};

// One geocache. The fields up to personal_note are in the order of the
// parameters of the caches upsert.
struct GpxCache {
    std::string gc_code;  // upper-case; the key of the merge
    std::optional<std::string> cache_id;
    std::string name;
    std::string cache_type;
    std::string container;
    std::optional<double> difficulty;
    std::optional<double> terrain;
    std::optional<std::int64_t> favorite_points;  // never negative from GPX
    double lat = 0;
    double lon = 0;
    std::optional<std::string> placed_by;
    std::optional<std::string> owner;
    std::optional<std::string> owner_id;
    std::optional<std::string> placed_date;
    std::optional<std::string> country;
    std::optional<std::string> state;
    bool available = true;
    bool archived = false;
    bool found = false;
    std::optional<std::string> short_description;
    bool short_description_html = false;
    std::optional<std::string> long_description;
    bool long_description_html = false;
    std::optional<std::string> encoded_hints;
    std::optional<std::string> url;
    std::optional<std::string> gpx_desc;
    std::optional<std::string> sym;
    std::optional<std::string> user_data_1;
    std::optional<std::string> user_data_2;
    std::optional<std::string> user_data_3;
    std::optional<std::string> user_data_4;
    bool has_corrected_coords = false;
    std::optional<double> orig_lat;
    std::optional<double> orig_lon;
    std::optional<std::string> found_date;  // YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS with a zone
    std::optional<double> elevation;        // metres, -500 to 9000
    std::optional<std::int64_t> found_log_id;  // > 0
    std::optional<bool> user_flag;          // absent: leave the stored flag as it is
    std::optional<std::string> personal_note;  // trimmed, never empty

    std::vector<GpxAttribute> attributes;  // document order
    std::vector<GpxLog> logs;              // document order

    // False for a bare waypoint read as a cache (a wpt without any cache data):
    // its type, container, ratings, owner, descriptions and hints are defaults,
    // not facts, and must not replace what a stored cache already knows.
    bool has_cache_data = true;
};

// An additional waypoint of a cache, in the order of the waypoint upsert.
struct GpxWaypoint {
    std::string code;            // the waypoint's own code as read
    std::string parent_gc_code;  // upper-case
    std::string prefix;          // first two characters of code, or empty
    std::string name;
    std::string waypoint_type;   // may be empty
    double lat = 0;
    double lon = 0;
    std::optional<std::string> comment;
    std::optional<std::string> url;
};

// What one GPX file yields.
struct GpxReadResult {
    std::vector<GpxCache> caches;        // document order
    std::vector<GpxWaypoint> waypoints;  // document order
    std::uint64_t skipped = 0;           // wpt elements that yielded neither
};

// Whether a waypoint marks corrected coordinates of its parent cache: its name
// holds "corrected coordinates" or "korrigierte koordinaten", or its comment
// "corrected coordinates" (ASCII case ignored); a name that is exactly
// "original coordinates" also carries the cache's original position.
enum class CorrectionMarker { None, Corrected, Original };
CorrectionMarker correction_marker(const GpxWaypoint& waypoint);

}  // namespace sorvane::gpx
