/*
 * Defines the JSON record of an edited cache and turns it into the values to be written. The spec
 * tells the record reader which keys, types, nulls and defaults to accept;
 * update_geocache_from_json then copies the reader's result field by field, and edit_values
 * derives the cleaned values from that. Key names stand both in the spec and in the reader
 * function, so a new field has to be added to both, and to edit_values if it needs cleaning.
 */
#include "db/caches/cache_edit_request.h"

#include "util/unicode_text.h"

#include <cmath>

namespace sorvane::caches {

namespace {

// The three helpers differ in the third and fourth members: whether null is allowed, and the value
// that stands in for a key left out. The last member, the spec of nested records, is used by the
// attribute list alone.
FieldSpec required(const char* key, FieldType type) { return FieldSpec{key, type, false, std::nullopt, nullptr}; }
FieldSpec nullable(const char* key, FieldType type) { return FieldSpec{key, type, true, std::nullopt, nullptr}; }
FieldSpec with_default(const char* key, FieldType type, Json value) {
    return FieldSpec{key, type, false, std::move(value), nullptr};
}

std::shared_ptr<const RecordSpec> attribute_spec() {
    // Built on the first call and shared by later ones; the same holds for the spec of the whole
    // cache below.
    static const auto spec = std::make_shared<const RecordSpec>(RecordSpec{
        "UpdateCacheAttribute",
        {required("attributeId", FieldType::I64), required("inc", FieldType::Bool), required("name", FieldType::String)}});
    return spec;
}

// Null becomes none, but a missing key makes at() throw. This is why the functions here need the
// reader's normal form rather than the JSON as sent.
std::optional<std::string> opt_text(const Json& j, const char* key) {
    const auto& v = j.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<std::string>();
}

std::optional<double> opt_real(const Json& j, const char* key) {
    const auto& v = j.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<double>();
}

std::string trimmed(const std::string& s) { return std::string(trim_white_space(s)); }

}  // namespace

std::shared_ptr<const RecordSpec> update_geocache_spec() {
    static const auto spec = [] {
        // The keys are the ones update_geocache_from_json looks up, and a spelling that differs
        // between the two would make its at() throw. Only hasCorrectedCoords and userFlag carry a
        // default.
        RecordSpec s{"UpdateGeocache",
                     {required("gcCode", FieldType::String),
                      required("name", FieldType::String),
                      required("cacheType", FieldType::String),
                      required("container", FieldType::String),
                      nullable("difficulty", FieldType::F64),
                      nullable("terrain", FieldType::F64),
                      nullable("favoritePoints", FieldType::I64),
                      required("lat", FieldType::F64),
                      required("lon", FieldType::F64),
                      nullable("elevation", FieldType::F64),
                      with_default("hasCorrectedCoords", FieldType::Bool, false),
                      nullable("owner", FieldType::String),
                      nullable("placedDate", FieldType::String),
                      nullable("country", FieldType::String),
                      nullable("state", FieldType::String),
                      required("available", FieldType::Bool),
                      required("archived", FieldType::Bool),
                      required("found", FieldType::Bool),
                      nullable("foundDate", FieldType::String),
                      nullable("shortDescription", FieldType::String),
                      nullable("longDescription", FieldType::String),
                      nullable("encodedHints", FieldType::String),
                      nullable("url", FieldType::String),
                      nullable("userData1", FieldType::String),
                      nullable("userData2", FieldType::String),
                      nullable("userData3", FieldType::String),
                      nullable("userData4", FieldType::String),
                      with_default("userFlag", FieldType::Bool, false),
                      nullable("personalNote", FieldType::String),
                      FieldSpec{"attributes", FieldType::ListRecord, true, std::nullopt, attribute_spec()}}};
        return std::make_shared<const RecordSpec>(std::move(s));
    }();
    return spec;
}

UpdateGeocache update_geocache_from_json(const Json& j) {
    UpdateGeocache d;
    d.gc_code = j.at("gcCode").get<std::string>();
    d.name = j.at("name").get<std::string>();
    d.cache_type = j.at("cacheType").get<std::string>();
    d.container = j.at("container").get<std::string>();
    d.difficulty = opt_real(j, "difficulty");
    d.terrain = opt_real(j, "terrain");
    // Handled in place because the helpers above cover texts and reals only; null leaves the
    // member as none.
    if (!j.at("favoritePoints").is_null()) d.favorite_points = j.at("favoritePoints").get<int64_t>();
    d.lat = j.at("lat").get<double>();
    d.lon = j.at("lon").get<double>();
    d.elevation = opt_real(j, "elevation");
    d.has_corrected_coords = j.at("hasCorrectedCoords").get<bool>();
    d.owner = opt_text(j, "owner");
    d.placed_date = opt_text(j, "placedDate");
    d.country = opt_text(j, "country");
    d.state = opt_text(j, "state");
    d.available = j.at("available").get<bool>();
    d.archived = j.at("archived").get<bool>();
    d.found = j.at("found").get<bool>();
    d.found_date = opt_text(j, "foundDate");
    d.short_description = opt_text(j, "shortDescription");
    d.long_description = opt_text(j, "longDescription");
    d.encoded_hints = opt_text(j, "encodedHints");
    d.url = opt_text(j, "url");
    d.user_data_1 = opt_text(j, "userData1");
    d.user_data_2 = opt_text(j, "userData2");
    d.user_data_3 = opt_text(j, "userData3");
    d.user_data_4 = opt_text(j, "userData4");
    d.user_flag = j.at("userFlag").get<bool>();
    d.personal_note = opt_text(j, "personalNote");
    if (const auto& list = j.at("attributes"); !list.is_null()) {
        // Set before the loop so that an empty list stays distinct from null: [] gives a list
        // without entries, null gives no list, which for an update means keeping the stored rows.
        d.attributes.emplace();
        for (const auto& a : list)
            d.attributes->push_back(
                {a.at("attributeId").get<int64_t>(), a.at("inc").get<bool>(), a.at("name").get<std::string>()});
    }
    return d;
}

bool coordinates_valid(double lat, double lon) {
    // The limits themselves are valid: 90 and -180 pass, while 90.1, NaN and infinity fail.
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

UpdateGeocache edit_values(const UpdateGeocache& d) {
    // Starts from a full copy, so whatever is not reassigned below goes through unchanged, such as
    // difficulty, terrain, the coordinates and the flags.
    UpdateGeocache v = d;
    // The required texts stay strings and may end up empty: "  " becomes "". Refusing or replacing
    // an empty one is left to the caller, as write_new_cache does for name and type.
    v.name = trimmed(d.name);
    v.cache_type = trimmed(d.cache_type);
    v.container = trimmed(d.container);
    // Zero is kept; -1 becomes none.
    if (d.favorite_points && *d.favorite_points < 0) v.favorite_points.reset();
    // An elevation out of range is dropped without an error, unlike bad coordinates, which
    // write_new_cache refuses. Both limits are included: 9000 is kept, 9000.5 becomes none.
    if (d.elevation && !(std::isfinite(*d.elevation) && *d.elevation >= kMinElevation && *d.elevation <= kMaxElevation))
        v.elevation.reset();
    v.owner = trimmed_or_none(d.owner);
    v.placed_date = trimmed_or_none(d.placed_date);
    v.country = trimmed_or_none(d.country);
    v.state = trimmed_or_none(d.state);
    // Cleaned without regard to the found flag, so a date sent with found = false is kept.
    v.found_date = trimmed_or_none(d.found_date);
    v.short_description = trimmed_or_none(d.short_description);
    v.long_description = trimmed_or_none(d.long_description);
    v.encoded_hints = trimmed_or_none(d.encoded_hints);
    v.url = trimmed_or_none(d.url);
    v.user_data_1 = trimmed_or_none(d.user_data_1);
    v.user_data_2 = trimmed_or_none(d.user_data_2);
    v.user_data_3 = trimmed_or_none(d.user_data_3);
    v.user_data_4 = trimmed_or_none(d.user_data_4);
    v.personal_note = trimmed_or_none(d.personal_note);
    return v;
}

}  // namespace sorvane::caches
