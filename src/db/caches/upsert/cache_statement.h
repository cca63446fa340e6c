#pragma once
// The caches upsert: one INSERT … ON CONFLICT(gc_code) DO UPDATE with the 39
// values of a GpxCache (?1 … ?39), ?40 = the import time and ?41 = whether the
// record carries cache data (0 for a bare waypoint read as a cache). The
// insert of a new cache on its own, with the same ?1 … ?40, does nothing for
// a stored code; the upsert then merges the record.
#include "db/sqlite.h"
#include "db/caches/imported_records.h"

#include <ctime>
#include <string>
#include <string_view>

namespace sorvane::gpx::upsert {

const std::string& cache_upsert_sql();
const std::string& new_cache_insert_sql();

// The time a row is written, as SQLite's datetime('now') gives it (UTC, to the
// second), formatted once a second; the text stays valid until the next call.
class ImportTime {
public:
    ImportTime();
    std::string_view now();

private:
    std::time_t second_ = 0;
    char text_[32];
    std::size_t length_ = 0;
};

// Binds the record's values (its code already in key form) and the import
// time (?1 … ?40) to a reset statement, which borrows the texts.
void bind_cache(db::Statement& statement, const GpxCache& cache, const std::string& gc_code,
                std::string_view import_time);

}  // namespace sorvane::gpx::upsert
