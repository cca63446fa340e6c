#pragma once
// The yardstick of the import: the rows the import writes for a file, loaded
// into a fresh collection with nothing but plain INSERTs (statements prepared
// once, texts bound without copies, one transaction).
#include "db/caches/imported_records.h"

#include <filesystem>

namespace sorvane::bench {

// The two yardsticks: SQLite's defaults (a 2 MiB page cache, the automatic WAL
// checkpoint inside the commit), and the settings the import writes with (a
// 64 MiB page cache, no checkpoint in the commit: db/bulk_write_settings.h).
enum class BareSettings { SqliteDefaults, ImportSettings };

// Seconds from the first INSERT to the end of the commit.
double time_bare_load(const gpx::GpxReadResult& records, const std::filesystem::path& database,
                      BareSettings settings = BareSettings::SqliteDefaults);

}  // namespace sorvane::bench
