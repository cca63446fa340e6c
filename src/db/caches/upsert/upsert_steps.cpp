/*
 * Turns database failures and a null connection into UserError for the writers that prepare
 * statements and look up single texts.
 */
#include "db/caches/upsert/upsert_steps.h"

#include "core/user_error.h"

namespace sorvane::gpx::upsert {

db::Statement prepare(db::Connection& conn, std::string_view sql) {
    try {
        return conn.prepare(sql);
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());
    }
}

db::Connection& require_connection(db::Connection* conn) {
    if (!conn) throw UserError(kNoActiveDbLong);
    return *conn;
}

std::optional<std::string> lookup_text(db::Statement& lookup, std::string_view key) {
    try {
        lookup.reset();
        lookup.bind(1, key);
        std::optional<std::string> value;
        // A NULL column becomes an empty string, so an absent result means no row; the value is
        // taken before the reset ends that row.
        if (lookup.step()) value = lookup.get_opt_text(0).value_or("");
        lookup.reset();
        return value;
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());
    }
}

}  // namespace sorvane::gpx::upsert
