#pragma once
// Steps the cache and waypoint writers share: statements and existence
// checks, each failing with its German text (transactions: caches/edit_support.h).
#include "db/sqlite.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::gpx::upsert {

// Prepares; a failure throws UserError with the database's text alone.
db::Statement prepare(db::Connection& conn, std::string_view sql);

// The connection of the slot, or UserError kNoActiveDbLong.
db::Connection& require_connection(db::Connection* conn);

// The first column of the lookup's first row for the one text parameter, or
// absent when there is none; UserError with the database's text on failure.
std::optional<std::string> lookup_text(db::Statement& lookup, std::string_view key);

}  // namespace sorvane::gpx::upsert
