#pragma once
// UpdateGeocache: one whole cache as the editor sends it (update and
// creation), its reader, and the column values both commands derive from it.
#include "util/json.h"
#include "core/record_reader.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::caches {

struct UpdateCacheAttribute {
    int64_t attribute_id = 0;
    bool inc = true;
    std::string name;
};

struct UpdateGeocache {
    std::string gc_code;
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
    std::optional<std::string> owner;
    std::optional<std::string> placed_date;
    std::optional<std::string> country;
    std::optional<std::string> state;
    bool available = true;
    bool archived = false;
    bool found = false;
    std::optional<std::string> found_date;
    std::optional<std::string> short_description;
    std::optional<std::string> long_description;
    std::optional<std::string> encoded_hints;
    std::optional<std::string> url;
    std::optional<std::string> user_data_1;
    std::optional<std::string> user_data_2;
    std::optional<std::string> user_data_3;
    std::optional<std::string> user_data_4;
    bool user_flag = false;
    std::optional<std::string> personal_note;
    std::optional<std::vector<UpdateCacheAttribute>> attributes;  // none: keep the stored rows
};

std::shared_ptr<const RecordSpec> update_geocache_spec();

// From the reader's normal form (every declared key present).
UpdateGeocache update_geocache_from_json(const Json& normal);

// The values written into `caches` by update and creation, in the same
// record: texts trimmed (blank optional texts become none), favourite points
// only when not negative, the elevation only when finite and within
// -500..9000 m. The code and the attribute list are kept as sent.
UpdateGeocache edit_values(const UpdateGeocache& data);

inline constexpr double kMinElevation = -500;
inline constexpr double kMaxElevation = 9000;

// |lat| <= 90 and |lon| <= 180, both finite.
bool coordinates_valid(double lat, double lon);

}  // namespace sorvane::caches
