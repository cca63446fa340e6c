/*
 * Loads caches code by code through the detail loaders and writes the result as one JSON text, so
 * two ways of loading can be compared as plain strings, order included.
 */
#include "one_by_one_loading.h"

#include "db/caches/cache_json.h"
#include "core/user_error.h"

namespace sorvane::caches::test {

std::vector<FullCache> load_one_by_one(db::Connection& conn, const std::vector<std::string>& codes) {
    std::vector<FullCache> out;
    for (const auto& code : codes) {
        CacheRecord record;
        try {
            record = load_cache_detail(&conn, code);
        } catch (const UserError&) {
            // A code whose record raises a UserError is left out, so the result can be shorter
            // than codes. Other exceptions reach the caller.
            continue;
        }
        FullCache cache;
        cache.attributes = load_cache_attributes(&conn, code);
        cache.logs = load_cache_logs(&conn, code);
        cache.waypoints = load_waypoints(&conn, code);
        cache.record = std::move(record);
        out.push_back(std::move(cache));
    }
    return out;
}

std::string full_caches_text(const std::vector<FullCache>& caches) {
    // Starting from an array makes an empty list of caches dump as "[]", where a default Json
    // would give null.
    Json all = Json::array();
    for (const auto& c : caches) {
        Json one = Json::array();
        one.push_back(cache_record_to_json(c.record));
        one.push_back(list_to_json(c.attributes, cache_attribute_to_json));
        one.push_back(list_to_json(c.logs, cache_log_to_json));
        one.push_back(list_to_json(c.waypoints, waypoint_to_json));
        all.push_back(std::move(one));
    }
    return all.dump();
}

}  // namespace sorvane::caches::test
