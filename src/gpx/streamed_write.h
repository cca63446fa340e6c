#pragma once
// Writes the caches of one GPX file while the rest of the file is still being
// read: a reader thread hands batches of records over (stream_gpx_file), the
// calling thread merges them through the shared upsert in one transaction.
// What stays is what read_gpx_file followed by write_imported_caches leaves.
//
//   auto written = gpx::write_while_reading(conn, path, cacher_name, on_saving, before_batch);
//   if (!written) { /* read_gpx_file, then write its records */ }
#include "db/sqlite.h"
#include "gpx/gpx_parser.h"
#include "db/caches/upsert/cache_upsert.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sorvane::gpx {

struct StreamedFileWrite {
    CacheWriteResult caches;  // committed
    std::size_t cache_count = 0;
    std::vector<GpxWaypoint> waypoints;
    std::uint64_t skipped = 0;
};

// Caches written so far and the file's caches (an estimate until the file is read).
using SavingProgress = std::function<void(std::size_t written, std::size_t total)>;

// Sees each batch of caches before it is written, on the writing thread, and
// may drop caches from it. A file read a second time hands its batches over
// again; they count only once the call answers a write.
using BeforeBatchWrite = std::function<void(std::vector<GpxCache>& caches)>;

// The caller holds the application-state lock for the whole call. A
// correction marker that comes after its cache was written makes the file be
// read and written a second time, with every marker known from the first
// reading. Absent when the batches cannot read the file (nothing of it stays
// written then); for a file too large to be read whole that is the GpxReadError
// of read_gpx_file_text instead. Throws
// GpxReadError for a file that cannot be read and UserError when a cache cannot
// be written; nothing of the file stays written either way.
std::optional<StreamedFileWrite> write_while_reading(db::Connection& conn, const std::filesystem::path& path,
                                                     const std::optional<std::string>& cacher_name,
                                                     const SavingProgress& on_saving,
                                                     const BeforeBatchWrite& before_batch = {});

}  // namespace sorvane::gpx
