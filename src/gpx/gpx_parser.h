#pragma once
// Reads one GPX file (1.0 or 1.1, with or without the geocache and GSAK
// extensions, cache files as well as waypoint files) into records. Touches no
// database and no shared state; safe to call from any thread.
//
//   GpxReadResult result = gpx::read_gpx_file(path, cacher_name);  // throws GpxReadError
#include "gpx/gpx_file.h"
#include "db/caches/imported_records.h"
#include "core/user_error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sorvane::gpx {

// A file that cannot be read or is not XML. what() is the German text for the
// user, "Datei '…' konnte nicht gelesen werden: …" or "Ungültiges GPX/XML-Format: …".
struct GpxReadError : UserError {
    using UserError::UserError;
};

// The file is read in pieces and parsed a batch of root children at a time
// (files up to kMaxGpxFileBytes); a document the batches cannot read is read as
// one tree of the whole file (up to kMaxWholeGpxFileBytes).
// `cacher_name` is the user's own name on the geocaching site (trimmed here;
// empty counts as none): it finds the user's own found logs.
GpxReadResult read_gpx_file(const std::filesystem::path& path, const std::optional<std::string>& cacher_name);

// The same for a GPX text in memory (taken over and parsed in place). Throws
// GpxReadError with "Ungültiges GPX/XML-Format: …" also for text that is not UTF-8.
GpxReadResult parse_gpx_text(std::string text, const std::optional<std::string>& cacher_name);

// Takes the next caches of a file in file order (with the estimate of the
// file's caches: its top-level wpt elements); false stops the reading.
using GpxCacheBatchTaker = std::function<bool(std::vector<GpxCache>&& caches, std::size_t estimate)>;

struct GpxStreamEnd {
    // Whether the caches handed on are exactly those of read_gpx_file, with the
    // waypoints and the skipped count below. When not, the caller drops what it
    // took, and reads the file again with the waypoints below known when
    // read_again_with_waypoints says so (a correction marker for a cache handed
    // on before), else reads it with read_gpx_file (a document the batches
    // cannot read, or the taker stopped).
    bool complete = false;
    bool read_again_with_waypoints = false;
    std::uint64_t caches = 0;
    std::size_t cache_estimate = 0;
    std::vector<GpxWaypoint> waypoints;
    std::uint64_t skipped = 0;
};

// read_gpx_file for a writer that works while the rest of the file is read:
// the caches go to `take` a batch of the file (about 256 KiB) at a time, so
// only a few batches of records and pieces of the file exist at once. Throws
// GpxReadError as read_gpx_file does, also after batches were taken.
// `known_waypoints`: the file's waypoints from an earlier reading that ended
// with read_again_with_waypoints; their correction markers then reach every
// cache before it is handed on.
GpxStreamEnd stream_gpx_file(const std::filesystem::path& path, const std::optional<std::string>& cacher_name,
                             const GpxCacheBatchTaker& take,
                             const std::vector<GpxWaypoint>* known_waypoints = nullptr);

}  // namespace sorvane::gpx
