/*
 * Converts the housekeeping settings between their struct and JSON, and loads or saves them as one
 * row of the open collection's metadata table. Values from a command and from the table take the
 * same path: read_settings_record checks them against settings_spec, then from_record fills the
 * struct. The key names are repeated in the spec, in from_record and in
 * pq_housekeeping_settings_json, and all three have to agree.
 */
#include "db/pq_settings.h"

#include "core/app_state.h"
#include "core/record_reader.h"
#include "util/unicode_text.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <memory>

namespace sorvane::db {

namespace {

std::shared_ptr<const RecordSpec> settings_spec() {
    // Built on the first call and shared afterwards; initialisation of a function-local static is
    // thread-safe.
    static const auto spec = [] {
        auto s = std::make_shared<RecordSpec>();
        s->name = "PqHousekeepingSettings";
        // The defaults given below equal the member initialisers of PqHousekeepingSettings, so an
        // absent member reads the same as a fresh struct.
        auto field = [&](const char* key, FieldType type, Json def) {
            s->fields.push_back(FieldSpec{key, type, false, std::move(def), nullptr});
        };
        // The order of these calls is part of the accepted format, because arrays are matched by
        // position: the third value is archiveMissing. A field inserted in the middle would shift
        // the meaning of every value after it.
        field("nameInclude", FieldType::String, "");
        field("nameExclude", FieldType::String, "");
        field("archiveMissing", FieldType::Bool, false);
        field("markMissing", FieldType::Bool, false);
        field("markUserField", FieldType::U8, 1);
        field("markValue", FieldType::String, "");
        field("moveFoundToDb", FieldType::Bool, false);
        field("moveFoundTargetDb", FieldType::String, "");
        field("deleteFound", FieldType::Bool, false);
        field("excludeOwnCaches", FieldType::Bool, false);
        field("skipOwnCachesOnImport", FieldType::Bool, false);
        return std::shared_ptr<const RecordSpec>(std::move(s));
    }();
    return spec;
}

// A shorter array leaves the later fields at their defaults: read it as an
// object of its leading members. A longer one is refused by the reader.
Json read_settings_record(const Json& value) {
    const auto& spec = *settings_spec();
    if (value.is_array() && value.size() <= spec.fields.size()) {
        Json obj = Json::object();
        // For example, ["GC", "", true] becomes nameInclude "GC", nameExclude "" and
        // archiveMissing true, with the other eight keys absent.
        for (size_t i = 0; i < value.size(); ++i) obj[spec.fields[i].key] = value[i];
        return read_record(spec, obj);
    }
    return read_record(spec, value);
}

// Expects a record that has already been through the reader: at() throws when a key is missing, so
// no default is supplied here.
PqHousekeepingSettings from_record(const Json& r) {
    PqHousekeepingSettings s;
    s.name_include = r.at("nameInclude").get<std::string>();
    s.name_exclude = r.at("nameExclude").get<std::string>();
    s.archive_missing = r.at("archiveMissing").get<bool>();
    s.mark_missing = r.at("markMissing").get<bool>();
    // The cast keeps only the low eight bits, so 257 would turn into 1; the spec declares this
    // field as U8.
    s.mark_user_field = static_cast<uint8_t>(r.at("markUserField").get<uint64_t>());
    s.mark_value = r.at("markValue").get<std::string>();
    s.move_found_to_db = r.at("moveFoundToDb").get<bool>();
    s.move_found_target_db = r.at("moveFoundTargetDb").get<std::string>();
    s.delete_found = r.at("deleteFound").get<bool>();
    s.exclude_own_caches = r.at("excludeOwnCaches").get<bool>();
    s.skip_own_caches_on_import = r.at("skipOwnCachesOnImport").get<bool>();
    return s;
}

}  // namespace

PqHousekeepingSettings pq_housekeeping_settings_from_value(const Json& value) {
    return from_record(read_settings_record(value));
}

// Gives commands the same leniency towards short arrays that stored values get.
RecordReader pq_housekeeping_settings_reader() {
    return [](const Json& value) { return read_settings_record(value); };
}

Json pq_housekeeping_settings_json(const PqHousekeepingSettings& s) {
    Json j = Json::object();
    j["nameInclude"] = s.name_include;
    j["nameExclude"] = s.name_exclude;
    j["archiveMissing"] = s.archive_missing;
    j["markMissing"] = s.mark_missing;
    j["markUserField"] = s.mark_user_field;
    j["markValue"] = s.mark_value;
    j["moveFoundToDb"] = s.move_found_to_db;
    j["moveFoundTargetDb"] = s.move_found_target_db;
    j["deleteFound"] = s.delete_found;
    j["excludeOwnCaches"] = s.exclude_own_caches;
    j["skipOwnCachesOnImport"] = s.skip_own_caches_on_import;
    return j;
}

std::string pq_housekeeping_settings_to_json(const PqHousekeepingSettings& s) {
    return to_json_text(pq_housekeeping_settings_json(s));
}

PqHousekeepingSettings load_pq_settings(AppStateInner& state) {
    auto& conn = state.require_connection(kNoActiveDbLong);
    std::optional<std::string> stored;
    try {
        auto st = conn.prepare("SELECT value FROM metadata WHERE key = ?1");
        st.bind(1, kPqSettingsKey);
        // Without a row, stored stays empty and the defaults are returned.
        if (st.step()) stored = st.get_text(0);
    } catch (const SqliteError& e) {
        throw UserError(fmt::format("PQ-Einstellungen konnten nicht geladen werden: {}", e.what()));
    }
    PqHousekeepingSettings settings;
    if (stored) {
        // One unreadable field discards the whole stored record, not just that field. The row
        // itself is left as it is.
        try {
            settings = pq_housekeeping_settings_from_value(parse_json_strict(*stored));
        } catch (const std::exception&) {
            settings = PqHousekeepingSettings{};  // an unreadable text gives the defaults
        }
    }
    // Applies to a readable record too. Loading sends every value out of range to 1, so a stored 9
    // reads as 1, whereas saving 9 stores 4.
    if (settings.mark_user_field < 1 || settings.mark_user_field > 4) settings.mark_user_field = 1;
    return settings;
}

PqHousekeepingSettings save_pq_settings(AppStateInner& state, const PqHousekeepingSettings& settings) {
    auto& conn = state.require_connection(kNoActiveDbLong);
    // Work on a copy, which is also the return value, so the caller sees the normalised settings
    // while its own argument stays unchanged.
    PqHousekeepingSettings s = settings;
    s.name_include = std::string(trim_white_space(s.name_include));
    s.name_exclude = std::string(trim_white_space(s.name_exclude));
    s.mark_value = std::string(trim_white_space(s.mark_value));
    s.move_found_target_db = std::string(trim_white_space(s.move_found_target_db));
    if (s.mark_user_field == 0) s.mark_user_field = 1;
    if (s.mark_user_field > 4) s.mark_user_field = 4;
    // Deleting found caches wins over moving them. Only the flag is cleared; the target name is
    // still stored.
    if (s.delete_found) s.move_found_to_db = false;

    std::string text;
    try {
        // The text is complete before the database is touched, so a failure here leaves the
        // earlier row in place.
        text = pq_housekeeping_settings_to_json(s);
    } catch (const std::exception& e) {
        throw UserError(fmt::format("PQ-Einstellungen konnten nicht serialisiert werden: {}", e.what()));
    }
    try {
        // The upsert keeps one row per key, replacing the value on later saves; ON CONFLICT(key)
        // needs a unique constraint on that column.
        auto st = conn.prepare(
            "INSERT INTO metadata (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        st.bind(1, kPqSettingsKey).bind(2, text);
        st.run();
    } catch (const SqliteError& e) {
        throw UserError(fmt::format("PQ-Einstellungen konnten nicht gespeichert werden: {}", e.what()));
    }
    return s;
}

}  // namespace sorvane::db
