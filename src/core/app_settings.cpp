/*
 * Carries the user's preferences between the stored configuration, the AppSettings struct and the
 * page's camelCase JSON. Outwards, settings_from_config fills the struct and app_settings_to_json
 * turns it into an object. Inwards, a record that fits app_settings_record_spec goes through
 * app_settings_from_record, then normalise_app_settings, then store_app_settings. Normalising is a
 * step of its own, so storing without it would put unknown words or half a coordinate pair into
 * the configuration. The JSON key names are spelled out in the writer, the spec and the record
 * reader, and must agree in all three.
 */
#include "core/app_settings.h"

#include "util/unicode_text.h"

#include <cmath>

namespace sorvane {

namespace {

// Presence is tested first, so the dereferences behind it are safe to evaluate. The limits are
// inclusive: 90.0 and 180.0 pass, a latitude of 90.5 fails.
bool valid_home(std::optional<double> lat, std::optional<double> lon) {
    return lat && lon && std::isfinite(*lat) && std::isfinite(*lon) && std::fabs(*lat) <= 90.0 &&
           std::fabs(*lon) <= 180.0;
}

// An empty optional becomes an explicit null, so its key still appears in the object.
Json optional_json(const auto& value) { return value ? Json(*value) : Json(nullptr); }

std::optional<double> optional_number(const Json& v) {
    return v.is_null() ? std::nullopt : std::optional<double>(v.get<double>());
}

// The comparison is exact, including case: with "en" kept and "de" as the fallback, "EN" gives
// "de". The fallback need not be listed among the kept words, since it comes out either way.
std::string one_of(const std::string& value, std::initializer_list<const char*> kept, const char* otherwise) {
    for (const char* word : kept)
        if (value == word) return value;
    return otherwise;
}

}  // namespace

AppSettings settings_from_config(const PersistedConfig& c) {
    AppSettings s;
    s.language = c.language;
    s.theme = c.theme;
    s.check_for_updates = c.check_for_updates;
    s.listing_browser = c.listing_browser;
    s.lab_cache_finds = c.lab_cache_finds;
    s.cacher_name = c.cacher_name;
    // One bad half discards both: a latitude of 48.1 without a longitude leaves the two fields
    // empty, as they start out in s.
    if (valid_home(c.home_lat, c.home_lon)) {
        s.home_lat = c.home_lat;
        s.home_lon = c.home_lon;
    }
    s.gc_profile_sync_dismissed_name = c.gc_profile_sync_dismissed_name;
    s.gc_profile_sync_dismissed_home = c.gc_profile_sync_dismissed_home;
    s.scrape_favorite_points = c.scrape_favorite_points;
    s.scrape_personal_note = c.scrape_personal_note;
    return s;
}

Json app_settings_to_json(const AppSettings& s) {
    return Json{{"language", s.language},
                {"theme", s.theme},
                {"checkForUpdates", s.check_for_updates},
                {"listingBrowser", s.listing_browser},
                {"labCacheFinds", s.lab_cache_finds},
                {"cacherName", optional_json(s.cacher_name)},
                {"homeLat", optional_json(s.home_lat)},
                {"homeLon", optional_json(s.home_lon)},
                {"gcProfileSyncDismissedName", s.gc_profile_sync_dismissed_name},
                {"gcProfileSyncDismissedHome", s.gc_profile_sync_dismissed_home},
                {"scrapeFavoritePoints", s.scrape_favorite_points},
                {"scrapePersonalNote", s.scrape_personal_note}};
}

std::shared_ptr<const RecordSpec> app_settings_record_spec() {
    // Built once, on the first call, and shared by later callers; the const type keeps them from
    // changing it.
    static const auto spec = std::make_shared<const RecordSpec>(RecordSpec{
        "AppSettings",
        {
            {"language", FieldType::String},
            {"theme", FieldType::String},
            {"checkForUpdates", FieldType::Bool, false, Json(true)},
            {"listingBrowser", FieldType::String, false, Json("internal")},
            {"labCacheFinds", FieldType::U32, false, Json(0)},
            {"cacherName", FieldType::String, true},
            {"homeLat", FieldType::F64, true},
            {"homeLon", FieldType::F64, true},
            {"gcProfileSyncDismissedName", FieldType::Bool, false, Json(false)},
            {"gcProfileSyncDismissedHome", FieldType::Bool, false, Json(false)},
            {"scrapeFavoritePoints", FieldType::Bool, false, Json(true)},
            {"scrapePersonalNote", FieldType::Bool, false, Json(false)},
        }});
    return spec;
}

// Expects every key to be there: at() throws for a missing one, so defaults must already have been
// filled in by the reader. Only the name and the two coordinates may be null.
AppSettings app_settings_from_record(const Json& r) {
    AppSettings s;
    s.language = r.at("language").get<std::string>();
    s.theme = r.at("theme").get<std::string>();
    s.check_for_updates = r.at("checkForUpdates").get<bool>();
    s.listing_browser = r.at("listingBrowser").get<std::string>();
    s.lab_cache_finds = r.at("labCacheFinds").get<uint32_t>();
    if (const Json& name = r.at("cacherName"); !name.is_null()) s.cacher_name = name.get<std::string>();
    s.home_lat = optional_number(r.at("homeLat"));
    s.home_lon = optional_number(r.at("homeLon"));
    s.gc_profile_sync_dismissed_name = r.at("gcProfileSyncDismissedName").get<bool>();
    s.gc_profile_sync_dismissed_home = r.at("gcProfileSyncDismissedHome").get<bool>();
    s.scrape_favorite_points = r.at("scrapeFavoritePoints").get<bool>();
    s.scrape_personal_note = r.at("scrapePersonalNote").get<bool>();
    return s;
}

AppSettings normalise_app_settings(AppSettings s) {
    s.language = one_of(s.language, {"en"}, "de");
    s.theme = one_of(s.theme, {"light", "system"}, "dark");
    s.listing_browser = one_of(s.listing_browser, {"system"}, "internal");
    if (s.cacher_name) {
        const std::string_view trimmed = trim_white_space(*s.cacher_name);
        // The new string is complete before the assignment replaces the old one, which trimmed
        // still refers to. A name of blanks alone ends as an empty optional, not as an empty
        // string.
        s.cacher_name = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
    }
    if (!valid_home(s.home_lat, s.home_lon)) {
        s.home_lat.reset();
        s.home_lon.reset();
    }
    return s;
}

// Copies without checking. An empty optional overwrites too, which is how a name or home position
// gets cleared.
void store_app_settings(PersistedConfig& c, const AppSettings& s) {
    c.language = s.language;
    c.theme = s.theme;
    c.check_for_updates = s.check_for_updates;
    c.listing_browser = s.listing_browser;
    c.lab_cache_finds = s.lab_cache_finds;
    c.cacher_name = s.cacher_name;
    c.home_lat = s.home_lat;
    c.home_lon = s.home_lon;
    c.gc_profile_sync_dismissed_name = s.gc_profile_sync_dismissed_name;
    c.gc_profile_sync_dismissed_home = s.gc_profile_sync_dismissed_home;
    c.scrape_favorite_points = s.scrape_favorite_points;
    c.scrape_personal_note = s.scrape_personal_note;
}

}  // namespace sorvane
