#pragma once
// The yardstick of the import: the rows the import writes for a file, loaded
// into a fresh collection with nothing but plain INSERTs (statements prepared
// once, texts bound without copies, one transaction).
#include "gpx/gpx_records.h"

#include <filesystem>

namespace sorvane::bench {

// Seconds from the first INSERT to the end of the commit.
double time_bare_load(const gpx::GpxReadResult& records, const std::filesystem::path& database);

}  // namespace sorvane::bench
