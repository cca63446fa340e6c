#pragma once
// The twelve user preferences as the interface exchanges them (camelCase JSON),
// and their mapping to and from the stored configuration.
#include "core/config.h"
#include "util/json.h"
#include "core/record_reader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sorvane {

struct AppSettings {
    std::string language = "de";
    std::string theme = "dark";
    bool check_for_updates = true;
    std::string listing_browser = "internal";
    uint32_t lab_cache_finds = 0;
    std::optional<std::string> cacher_name;
    std::optional<double> home_lat;  // both set or both empty
    std::optional<double> home_lon;
    bool gc_profile_sync_dismissed_name = false;
    bool gc_profile_sync_dismissed_home = false;
    bool scrape_favorite_points = true;
    bool scrape_personal_note = false;
    bool operator==(const AppSettings&) const = default;
};

// The settings as the configuration holds them; the home coordinates only as
// a valid pair (both finite, |lat| <= 90, |lon| <= 180), else both empty.
AppSettings settings_from_config(const PersistedConfig& config);

// The JSON object in the interface's key order (language … scrapePersonalNote).
Json app_settings_to_json(const AppSettings& settings);

// The reader of the `settings` record: language and theme required, the
// others with their defaults.
std::shared_ptr<const RecordSpec> app_settings_record_spec();

// A record in the reader's normal form as settings, not yet normalised.
AppSettings app_settings_from_record(const Json& record);

// The rules of a save: known words only (else the default), the name trimmed
// (null when empty), the home coordinates only as a valid pair.
AppSettings normalise_app_settings(AppSettings settings);

// Writes the twelve values into the configuration; its other fields stay.
void store_app_settings(PersistedConfig& config, const AppSettings& settings);

}  // namespace sorvane
