/*
 * Turns a JSON request into a normalised waypoint row, stores it in one transaction, and deletes
 * waypoints by code. A save passes from the field specification and JSON conversion through
 * normalisation to an optional delete of the old code, an ownership check, an upsert and a
 * read-back. Later steps rely on the normalised parent and code, because the SQL compares and
 * stores those values. Database errors become UserError at each step, so the user sees which one
 * failed.
 */
#include "db/caches/waypoint_edit.h"

#include "db/caches/cache_edit_request.h"
#include "util/ascii_text.h"
#include "db/caches/column_reading.h"
#include "db/caches/edit_support.h"
#include "util/unicode_text.h"
#include "core/user_error.h"

#include <fmt/format.h>

namespace sorvane::caches {

namespace {

constexpr const char* kDefaultPrefix = "WP";
constexpr const char* kDefaultWaypointType = "Reference Point";

FieldSpec field(const char* key, FieldType type, bool nullable = false) {
    return FieldSpec{key, type, nullable, std::nullopt, nullptr};
}

// JSON null becomes nullopt, but an empty string stays a value here; for comment and url,
// normalized_waypoint later turns blank text into none.
std::optional<std::string> opt_text(const Json& j, const char* key) {
    const auto& v = j.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<std::string>();
}

std::string trimmed_upper(std::string_view s) { return ascii_upper(trim_white_space(s)); }

// The parent of a waypoint stored under exactly this code, if any.
std::optional<std::string> owner_of_code(db::Connection& conn, const std::string& code) {
    // At most one row can match, because the ON CONFLICT(code) clause of the upsert requires code
    // to be unique.
    auto st = conn.prepare("SELECT parent_gc_code FROM waypoints WHERE code = ?1");
    st.bind(1, code);
    if (!st.step()) return std::nullopt;
    return read_text(st, 0);
}

void refuse_foreign_code(db::Connection& conn, const SaveWaypointRequest& w) {
    std::optional<std::string> owner;
    try {
        owner = owner_of_code(conn, w.code);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Wegpunkt '{}' konnte nicht gespeichert werden: {}", w.code, e.what()));
    }
    // A free code and a code already held by the same parent both pass, so a new waypoint and a
    // change to an existing one take the same route. The parent must already be normalised, as it
    // is compared byte for byte.
    if (owner && *owner != w.parent_gc_code)
        throw UserError(fmt::format("Der Wegpunkt-Code '{}' gehört bereits zum Cache '{}'.", w.code, *owner));
}

// The code alone decides between insert and update. A conflict updates the row in place, so its id
// survives, and updated_at is renewed in both cases. The caller must run refuse_foreign_code
// first, since the update also overwrites parent_gc_code.
void upsert_waypoint(db::Connection& conn, const SaveWaypointRequest& w) {
    try {
        auto st = conn.prepare(
            "INSERT INTO waypoints (code, parent_gc_code, prefix, name, waypoint_type, lat, lon, comment, url, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, datetime('now')) "
            "ON CONFLICT(code) DO UPDATE SET parent_gc_code = excluded.parent_gc_code, prefix = excluded.prefix, "
            "name = excluded.name, waypoint_type = excluded.waypoint_type, lat = excluded.lat, lon = excluded.lon, "
            "comment = excluded.comment, url = excluded.url, updated_at = datetime('now')");
        st.bind(1, w.code).bind(2, w.parent_gc_code).bind(3, w.prefix).bind(4, w.name).bind(5, w.waypoint_type);
        st.bind(6, w.lat).bind(7, w.lon).bind(8, w.comment).bind(9, w.url);
        st.run();
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Wegpunkt '{}' konnte nicht gespeichert werden: {}", w.code, e.what()));
    }
}

}  // namespace

std::shared_ptr<const RecordSpec> save_waypoint_request_spec() {
    // Built on the first call and shared afterwards. The three fields marked nullable are the ones
    // that save_waypoint_request_from_json reads through opt_text; change both places together.
    static const auto spec = std::make_shared<const RecordSpec>(RecordSpec{
        "SaveWaypointRequest",
        {field("originalCode", FieldType::String, true), field("code", FieldType::String),
         field("parentGcCode", FieldType::String), field("prefix", FieldType::String), field("name", FieldType::String),
         field("waypointType", FieldType::String), field("lat", FieldType::F64), field("lon", FieldType::F64),
         field("comment", FieldType::String, true), field("url", FieldType::String, true)}});
    return spec;
}

SaveWaypointRequest save_waypoint_request_from_json(const Json& j) {
    // The values are assigned by position, so their order must follow the members of
    // SaveWaypointRequest. Two swapped strings would still compile.
    return SaveWaypointRequest{opt_text(j, "originalCode"),
                               j.at("code").get<std::string>(),
                               j.at("parentGcCode").get<std::string>(),
                               j.at("prefix").get<std::string>(),
                               j.at("name").get<std::string>(),
                               j.at("waypointType").get<std::string>(),
                               j.at("lat").get<double>(),
                               j.at("lon").get<double>(),
                               opt_text(j, "comment"),
                               opt_text(j, "url")};
}

// Code is settled first, because prefix and name can fall back to it. For example, parent " gc1abc
// " with blank code and prefix gives parent "GC1ABC", code "WP1ABC", prefix "WP" and, with a blank
// name, the name "WP1ABC". With prefix "pk" the code becomes "PK1ABC".
SaveWaypointRequest normalized_waypoint(const SaveWaypointRequest& r) {
    SaveWaypointRequest w = r;
    w.parent_gc_code = trimmed_upper(r.parent_gc_code);
    std::string given_prefix = trimmed_upper(r.prefix);
    w.code = trimmed_upper(r.code);
    if (w.code.empty()) {
        std::string_view rest = w.parent_gc_code;
        // Only a leading "GC" is dropped; any other parent code is appended whole. A parent
        // shorter than two characters is fine, as substr shortens the range.
        if (rest.substr(0, 2) == "GC") rest.remove_prefix(2);
        w.code = (given_prefix.empty() ? std::string(kDefaultPrefix) : given_prefix) + std::string(rest);
    }
    bool whole = false;
    // Taken from the final code, so a given code "FN1ABC" without a prefix yields "FN". The cut is
    // found by utf8_prefix_bytes rather than at a fixed byte offset.
    w.prefix = given_prefix.empty() ? w.code.substr(0, utf8_prefix_bytes(w.code, 2, whole)) : given_prefix;
    w.name = std::string(trim_white_space(r.name));
    if (w.name.empty()) w.name = w.code;
    w.waypoint_type = std::string(trim_white_space(r.waypoint_type));
    if (w.waypoint_type.empty()) w.waypoint_type = kDefaultWaypointType;
    w.comment = trimmed_or_none(r.comment);
    w.url = trimmed_or_none(r.url);
    return w;
}

Waypoint save_waypoint(AppStateInner& state, const SaveWaypointRequest& request) {
    auto& conn = state.require_connection(kNoActiveDb);
    if (!coordinates_valid(request.lat, request.lon)) throw UserError("Ungültige Wegpunkt-Koordinaten.");
    // Must come before normalisation: with a blank parent and a blank code, the generated code
    // would be just the prefix, such as "WP".
    if (trim_white_space(request.parent_gc_code).empty()) throw UserError("Übergeordneter GC-Code fehlt.");
    SaveWaypointRequest w = normalized_waypoint(request);

    // Removing the old code and writing the new one belong together, so both happen before the
    // single commit at the end. Input checks come earlier and need no transaction.
    auto tx = begin_transaction(conn);
    std::string original(request.original_code ? trim_white_space(*request.original_code) : std::string_view());
    // Only a real change of code counts as a rename. Original "WP1ABC" with new code "FN1ABC"
    // deletes the first row, then the upsert writes the second. The delete is limited to the same
    // parent, and finding no old row is not an error.
    if (!original.empty() && !equals_ignoring_ascii_case(original, w.code)) {
        try {
            conn.prepare("DELETE FROM waypoints WHERE code = ?1 AND parent_gc_code = ?2")
                .bind(1, original)
                .bind(2, w.parent_gc_code)
                .run();
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Alter Wegpunkt konnte nicht ersetzt werden: {}", e.what()));
        }
    }
    // The upsert would otherwise move another cache's waypoint to this one.
    refuse_foreign_code(conn, w);
    upsert_waypoint(conn, w);
    Waypoint stored;
    try {
        // Read back before the commit, so the caller receives the values as stored, and a failed
        // read throws while the changes are still uncommitted.
        stored = load_waypoint_by_code(conn, w.code);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Gespeicherter Wegpunkt konnte nicht geladen werden: {}", e.what()));
    }
    commit_transaction(*tx);
    return stored;
}

uint64_t delete_waypoint(AppStateInner& state, const std::string& code,
                         const std::optional<std::string>& parent_gc_code) {
    auto& conn = state.require_connection(kNoActiveDb);
    // Trimmed but not upper-cased, unlike the parent below, because the statement prefers the
    // exact spelling.
    std::string wanted(trim_white_space(code));
    std::optional<std::string> parent;
    // A blank parent counts as no parent; it would otherwise restrict the search to an empty
    // parent code.
    if (parent_gc_code && !trim_white_space(*parent_gc_code).empty()) parent = trimmed_upper(*parent_gc_code);
    try {
        // ?1 the code, ?2 the parent or NULL for any. The exact code wins over
        // its case variants; a case-blind match spanning several caches
        // deletes nothing when no parent narrows it. The rows are chosen in a
        // subquery, before the first of them is deleted.
        auto st = conn.prepare(
            "DELETE FROM waypoints WHERE id IN (SELECT id FROM waypoints WHERE code = ?1 COLLATE NOCASE "
            "AND (?2 IS NULL OR parent_gc_code = ?2) "
            "AND (code = ?1 OR NOT EXISTS (SELECT 1 FROM waypoints WHERE code = ?1 "
            "AND (?2 IS NULL OR parent_gc_code = ?2))) "
            "AND (?2 IS NOT NULL OR EXISTS (SELECT 1 FROM waypoints WHERE code = ?1) OR (SELECT "
            "COUNT(DISTINCT parent_gc_code) FROM waypoints WHERE code = ?1 COLLATE NOCASE) = 1))");
        // Take wanted "wp1" with rows "WP1" of GC1 and "Wp1" of GC2. Without a parent there is no
        // exact row and two distinct parents, so nothing is deleted; with parent "gc1" only "WP1"
        // goes. If both rows belonged to GC1, both would go even without a parent. An exact "wp1"
        // row, when no parent is given, is deleted alone.
        st.bind(1, wanted).bind(2, parent);
        // Zero is an ordinary answer for a code that matched nothing or was ambiguous, not an
        // error.
        return static_cast<uint64_t>(st.run());
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Wegpunkt konnte nicht gelöscht werden: {}", e.what()));
    }
}

}  // namespace sorvane::caches
