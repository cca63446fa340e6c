#pragma once
// instr(haystack, needle) for one connection, with the built-in function's answers for every kind of
// argument, but searching with a vectorised byte scan instead of SQLite's byte-by-byte loop. A search of a
// short term over all description texts tests every row's text with instr, so the loop is most of that
// statement's time when the term is rare.
#include "db/sqlite.h"

#include <cstdint>
#include <string_view>

namespace sorvane::db {

// Replaces instr() on this connection only; false when SQLite refused (the built-in then stays, with the
// same answers).
bool install_fast_instr(Connection& conn);

// The 1-based position instr() answers for text (`text` true: counted in characters, where every byte that
// is not a UTF-8 continuation byte starts one) or for blobs (counted in bytes); 0 when `needle` does not
// occur, 1 for an empty needle.
int64_t instr_position(std::string_view haystack, std::string_view needle, bool text);

}  // namespace sorvane::db
