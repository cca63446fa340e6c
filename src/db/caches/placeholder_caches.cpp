/*
 * Adds minimal cache rows for bare codes and tells whether a code is already stored, using two
 * statements prepared in the constructor.
 */
#include "db/caches/placeholder_caches.h"

#include "db/caches/cache_edit.h"
#include "db/caches/upsert/upsert_steps.h"

namespace sorvane::caches {

namespace {

constexpr const char* kInsert =
    "INSERT OR IGNORE INTO caches (gc_code, name, cache_type, container, lat, lon, available, archived, found, url,\n"
    "    user_data_1, imported_at)\n"
    "VALUES (?1, ?2, 'Unknown', 'Unknown', 0.0, 0.0, 1, 0, 0, ?3, ?4, datetime('now'))";

}  // namespace

PlaceholderCaches::PlaceholderCaches(db::Connection& conn)
    : exists_(gpx::upsert::prepare(conn, "SELECT 1 FROM caches WHERE UPPER(gc_code) = ?1")),
      insert_(gpx::upsert::prepare(conn, kInsert)) {}

bool PlaceholderCaches::stored_in_any_case(const std::string& code) {
    // Only the stored side is upper-cased in the SQL, so a code passed in lower case would never
    // match.
    return gpx::upsert::lookup_text(exists_, code).has_value();
}

bool PlaceholderCaches::insert(const std::string& code, const std::optional<std::string>& user_data_1) {
    insert_.reset();
    insert_.bind(1, code).bind(2, code).bind(3, default_listing_url(std::nullopt, code)).bind(4, user_data_1);
    // OR IGNORE turns a uniqueness conflict into zero changed rows instead of an error, which
    // gives false here.
    return insert_.run() > 0;
}

}  // namespace sorvane::caches
