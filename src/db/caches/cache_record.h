#pragma once
// CacheRecord: the one shape in which a cache leaves the back end (the cache
// table, the map, the detail panel, the edit answers and the exports).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::caches {

struct AttributeRef {
    int64_t attribute_id = 0;
    bool inc = true;
};

// One of the newest logs of a cache; the date is the normalised one.
struct RecentLog {
    std::string log_type;
    std::string log_date;
    std::string finder;
};

// The 50 fields in the order of the JSON object.
struct CacheRecord {
    int64_t id = 0;
    std::string gc_code;
    std::optional<std::string> cache_id;
    std::string name;
    std::string cache_type;
    std::string container;
    std::optional<double> difficulty;
    std::optional<double> terrain;
    std::optional<int64_t> favorite_points;
    double lat = 0;
    double lon = 0;
    std::optional<double> elevation;
    bool has_corrected_coords = false;
    std::optional<double> orig_lat;
    std::optional<double> orig_lon;
    std::optional<std::string> placed_by;
    std::optional<std::string> owner;
    std::optional<std::string> owner_id;
    std::optional<std::string> placed_date;
    std::optional<std::string> country;
    std::optional<std::string> state;
    bool available = true;
    bool archived = false;
    bool found = false;
    std::optional<std::string> found_date;
    std::optional<int64_t> found_log_id;
    std::optional<std::string> short_description;
    bool short_description_html = false;
    std::optional<std::string> long_description;
    bool long_description_html = false;
    std::optional<std::string> encoded_hints;
    std::optional<std::string> url;
    std::optional<std::string> gpx_desc;
    std::optional<std::string> sym;
    std::string imported_at;
    uint64_t waypoint_count = 0;
    uint64_t log_count = 0;
    uint64_t attribute_count = 0;
    std::vector<AttributeRef> attributes;
    std::optional<std::string> user_data_1;
    std::optional<std::string> user_data_2;
    std::optional<std::string> user_data_3;
    std::optional<std::string> user_data_4;
    bool user_flag = false;
    std::optional<std::string> personal_note;
    std::vector<RecentLog> recent_logs;
    std::optional<std::string> last_found_date;
    std::optional<std::string> last_log_date;
    uint64_t consecutive_dnf_count = 0;
    bool has_needs_maintenance = false;
};

// The attribute that marks a cache as needing maintenance.
inline constexpr int64_t kNeedsMaintenanceAttribute = 42;

}  // namespace sorvane::caches
