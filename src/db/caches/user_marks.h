#pragma once
// The user's own marks on a cache: the flag and the personal note, on the
// collection's connection (the command takes the lock and the connection);
// failures throw UserError (not yet logged).
#include "db/sqlite.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::caches {

// Exact code. Answers the flag stored.
bool set_cache_user_flag(db::Connection& conn, const std::string& gc_code, bool user_flag);

// Every flag cleared; answers the number of caches that had one.
uint64_t clear_all_user_flags(db::Connection& conn);

// The note trimmed (blank or none clears it), written to the cache whose code
// equals the sent one exactly, else to the one cache that matches ignoring
// ASCII case; several such caches without an exact match are refused.
std::optional<std::string> set_cache_personal_note(db::Connection& conn, const std::string& gc_code,
                                                   const std::optional<std::string>& note);

}  // namespace sorvane::caches
