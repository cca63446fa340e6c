#pragma once
// The JSON form of CacheRecord: 50 keys in a fixed order. One template writes
// it to either writer (JsonTextWriter for the streamed list, JsonDomWriter for
// single answers), so both forms are the same text.
#include "db/caches/cache_record.h"
#include "util/json.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::caches {

// A list record without descriptions writes about this many bytes; reserving
// ahead keeps a list's text from being copied while it grows.
inline constexpr size_t kTypicalRecordBytes = 1800;

template <class Writer>
void attribute_refs_to_json(Writer& w, const std::vector<AttributeRef>& attributes) {
    w.begin_array();
    for (const auto& a : attributes) {
        w.begin_object();
        w.key("attributeId");
        w.value(a.attribute_id);
        w.key("inc");
        w.value(a.inc);
        w.end_object();
    }
    w.end_array();
}

template <class Writer>
void recent_logs_to_json(Writer& w, const std::vector<RecentLog>& logs) {
    w.begin_array();
    for (const auto& l : logs) {
        w.begin_object();
        w.key("logType");
        w.value(l.log_type);
        w.key("logDate");
        w.value(l.log_date);
        w.key("finder");
        w.value(l.finder);
        w.end_object();
    }
    w.end_array();
}

template <class Writer>
void serialize_cache_detail(Writer& w, const CacheRecord& r) {
    auto field = [&w](std::string_view key, const auto& v) {
        w.key(key);
        w.value(v);
    };
    w.begin_object();
    field("id", r.id);
    field("gcCode", r.gc_code);
    field("cacheId", r.cache_id);
    field("name", r.name);
    field("cacheType", r.cache_type);
    field("container", r.container);
    field("difficulty", r.difficulty);
    field("terrain", r.terrain);
    field("favoritePoints", r.favorite_points);
    field("lat", r.lat);
    field("lon", r.lon);
    field("elevation", r.elevation);
    field("hasCorrectedCoords", r.has_corrected_coords);
    field("origLat", r.orig_lat);
    field("origLon", r.orig_lon);
    field("placedBy", r.placed_by);
    field("owner", r.owner);
    field("ownerId", r.owner_id);
    field("placedDate", r.placed_date);
    field("country", r.country);
    field("state", r.state);
    field("available", r.available);
    field("archived", r.archived);
    field("found", r.found);
    field("foundDate", r.found_date);
    field("foundLogId", r.found_log_id);
    field("shortDescription", r.short_description);
    field("shortDescriptionHtml", r.short_description_html);
    field("longDescription", r.long_description);
    field("longDescriptionHtml", r.long_description_html);
    field("encodedHints", r.encoded_hints);
    field("url", r.url);
    field("gpxDesc", r.gpx_desc);
    field("sym", r.sym);
    field("importedAt", r.imported_at);
    field("waypointCount", r.waypoint_count);
    field("logCount", r.log_count);
    field("attributeCount", r.attribute_count);
    w.key("attributes");
    attribute_refs_to_json(w, r.attributes);
    field("userData1", r.user_data_1);
    field("userData2", r.user_data_2);
    field("userData3", r.user_data_3);
    field("userData4", r.user_data_4);
    field("userFlag", r.user_flag);
    field("personalNote", r.personal_note);
    w.key("recentLogs");
    recent_logs_to_json(w, r.recent_logs);
    field("lastFoundDate", r.last_found_date);
    field("lastLogDate", r.last_log_date);
    field("consecutiveDnfCount", r.consecutive_dnf_count);
    field("hasNeedsMaintenance", r.has_needs_maintenance);
    w.end_object();
}

// One record as a Json value (the answer of the detail, create and update commands).
Json cache_record_to_json(const CacheRecord& record);

// The whole list as one JSON array, as text.
std::string cache_list_json_text(const std::vector<CacheRecord>& records);
// The same for records kept in another order: rows[row_at[0]], rows[row_at[1]], ...
std::string cache_list_json_text(const std::vector<CacheRecord>& rows, const std::vector<uint32_t>& row_at);

// The whole list as one Json array (the answer form the dispatch takes today).
Json cache_list_to_json(const std::vector<CacheRecord>& records);

}  // namespace sorvane::caches
