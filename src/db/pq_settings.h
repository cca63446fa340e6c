#pragma once
// The pocket-query import and housekeeping options, stored per collection as
// one compact JSON text in `metadata` under `pq_housekeeping_settings`.
#include "core/command.h"
#include "util/json.h"

#include <cstdint>
#include <string>

namespace sorvane {
struct AppStateInner;
}

namespace sorvane::db {

struct PqHousekeepingSettings {
    std::string name_include;
    std::string name_exclude;
    bool archive_missing = false;
    bool mark_missing = false;
    uint8_t mark_user_field = 1;
    std::string mark_value;
    bool move_found_to_db = false;
    std::string move_found_target_db;
    bool delete_found = false;
    bool exclude_own_caches = false;
    bool skip_own_caches_on_import = false;
    bool operator==(const PqHousekeepingSettings&) const = default;
};

inline constexpr const char* kPqSettingsKey = "pq_housekeeping_settings";

// Reads a settings value (object, or array of values in declared order; absent
// members take their defaults). Neither trims nor clamps. Throws ArgCause with
// the JSON reader's wording.
PqHousekeepingSettings pq_housekeeping_settings_from_value(const Json& value);

// The argument reader for a command that takes the settings as a record
// (the record reader of its "settings" argument spec); the handler then gets
// the settings in their JSON form, ready for pq_housekeeping_settings_from_value.
RecordReader pq_housekeeping_settings_reader();

// The settings as a JSON object, keys in declared order.
Json pq_housekeeping_settings_json(const PqHousekeepingSettings& settings);

// The compact stored text.
std::string pq_housekeeping_settings_to_json(const PqHousekeepingSettings& settings);

// The settings of the open collection: defaults when none are stored or the
// stored text cannot be read; a mark field outside 1..4 reads as 1.
// Throws UserError (no collection, failed query).
PqHousekeepingSettings load_pq_settings(AppStateInner& state);

// Normalises (texts trimmed, mark field clamped to 1..4, moving off when
// deleting) and stores the settings in the open collection; answers them as
// stored. The caller holds the AppState lock. Throws UserError.
PqHousekeepingSettings save_pq_settings(AppStateInner& state, const PqHousekeepingSettings& settings);

}  // namespace sorvane::db
