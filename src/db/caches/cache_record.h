#pragma once
// CacheRecord: the one shape in which a cache leaves the back end (the cache
// table, the map, the detail panel, the edit answers and the exports).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// The 50 fields in the order of the JSON object. The columns read from a row
// hold Text: owned strings in CacheRecord, views into the current result row
// in CacheRowView (the cache list writes its JSON straight from the row).
template <class Text>
struct BasicCacheRecord {
    int64_t id = 0;
    Text gc_code;
    std::optional<Text> cache_id;
    Text name;
    Text cache_type;
    Text container;
    std::optional<double> difficulty;
    std::optional<double> terrain;
    std::optional<int64_t> favorite_points;
    double lat = 0;
    double lon = 0;
    std::optional<double> elevation;
    bool has_corrected_coords = false;
    std::optional<double> orig_lat;
    std::optional<double> orig_lon;
    std::optional<Text> placed_by;
    std::optional<Text> owner;
    std::optional<Text> owner_id;
    std::optional<Text> placed_date;
    std::optional<Text> country;
    std::optional<Text> state;
    bool available = true;
    bool archived = false;
    bool found = false;
    std::optional<Text> found_date;
    std::optional<int64_t> found_log_id;
    std::optional<Text> short_description;
    bool short_description_html = false;
    std::optional<Text> long_description;
    bool long_description_html = false;
    std::optional<Text> encoded_hints;
    std::optional<Text> url;
    std::optional<Text> gpx_desc;
    std::optional<Text> sym;
    Text imported_at;
    uint64_t waypoint_count = 0;
    uint64_t log_count = 0;
    uint64_t attribute_count = 0;
    std::vector<AttributeRef> attributes;
    std::optional<Text> user_data_1;
    std::optional<Text> user_data_2;
    std::optional<Text> user_data_3;
    std::optional<Text> user_data_4;
    bool user_flag = false;
    std::optional<Text> personal_note;
    std::vector<RecentLog> recent_logs;
    std::optional<std::string> last_found_date;
    std::optional<std::string> last_log_date;
    uint64_t consecutive_dnf_count = 0;
    bool has_needs_maintenance = false;
};

using CacheRecord = BasicCacheRecord<std::string>;
using CacheRowView = BasicCacheRecord<std::string_view>;

// The attribute that marks a cache as needing maintenance.
inline constexpr int64_t kNeedsMaintenanceAttribute = 42;

}  // namespace sorvane::caches
