#pragma once
// The stored format of a collection file and the one operation that brings any
// opened file up to it. Every connection to a collection file is made with
// `open_collection_connection` and followed at once by `init_schema`.
#include "db/sqlite.h"

#include <filesystem>

namespace sorvane::db {

// Opens (creating a missing file) with the collection open settings: read-write,
// never as a URI, extended result codes, busy timeout 5000 ms, recursive
// triggers off. A path holding NUL or invalid UTF-8, or naming anything but a
// regular file (through links), fails before SQLite is called. Throws SqliteError; callers put it behind their own German text.
// `create` false: a missing file fails instead of becoming an empty database.
Connection open_collection_connection(const std::filesystem::path& path, bool create = true);

// The same open; a failure becomes UserError with `text_format`, whose two
// placeholders take the path text and SQLite's message
// ("SQLite-Datenbank '{}' konnte nicht geöffnet werden: {}").
Connection open_collection_or_fail(const std::filesystem::path& path, const char* text_format);

// The same open, under the name the other subsystems know it by: no schema
// step, no state changed.
inline Connection open_database_file(const std::filesystem::path& path) { return open_collection_connection(path); }

// Brings the file up to the current schema (tables, indexes, column
// migrations, description index, triggers, metadata). Idempotent; opens no
// transaction of its own, so a failure keeps the steps before it.
// A file that is neither empty nor a collection (a table `caches` with a
// `gc_code` column) is refused before anything is written to it.
// Throws UserError with the German step text.
void init_schema(Connection& conn);

// True when the file on this connection is empty or holds a collection.
// Reads only. Throws SqliteError when the file is not an SQLite database.
bool is_collection_file(Connection& conn);

}  // namespace sorvane::db
